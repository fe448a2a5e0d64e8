// One settings setter (store and save) against a bare SQLite commit of the
// same row with the same settings (WAL, synchronous=FULL, prepared upsert,
// the log checkpointed into the main file after each commit),
// in the same run on the same disk. The "ratio" counter is setter / bare.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/progress/SavedSettings.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/Services.h"

namespace {

std::string MakeDir(const char* name) {
  std::string base = std::filesystem::temp_directory_path() / ("qm-bench-" + std::string(name) + "-XXXXXX");
  if (!mkdtemp(base.data())) std::abort();
  return base;
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// A bare commit of the row, prepared once, with the store's own settings.
class BareStore {
 public:
  explicit BareStore(const std::string& path) {
    sqlite3_open(path.c_str(), &_db);
    Exec(_db, "PRAGMA journal_mode=WAL");
    Exec(_db, "PRAGMA synchronous=FULL");
    Exec(_db,
         "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
         "type TEXT NOT NULL CHECK (type IN ('int', 'float', 'text')), value)");
    sqlite3_prepare_v2(_db,
                       "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, &_st, nullptr);
  }
  ~BareStore() {
    sqlite3_finalize(_st);
    sqlite3_close(_db);
  }
  void Commit(int v) {
    Exec(_db, "BEGIN IMMEDIATE");
    sqlite3_bind_text(_st, 1, "CoinBalance", -1, SQLITE_STATIC);
    sqlite3_bind_text(_st, 2, "int", -1, SQLITE_STATIC);
    sqlite3_bind_int(_st, 3, v);
    if (sqlite3_step(_st) != SQLITE_DONE) std::abort();
    sqlite3_reset(_st);
    Exec(_db, "COMMIT");
  }

 private:
  sqlite3* _db = nullptr;
  sqlite3_stmt* _st = nullptr;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The two are interleaved, alternating which goes first, so that both meet
// the same disk: a flush costs far more than either side's own work and
// drifts over a run.
void BM_SetterVersusBareCommit(benchmark::State& state) {
  const std::string bareDir = MakeDir("bare");
  const std::string setterDir = MakeDir("setter");
  qm::Application::SetDataPath(setterDir);
  double bareTime = 0, setterTime = 0;
  int64_t n = 0;
  {
    BareStore bare(bareDir + "/prefs.sqlite3");
    qm::Services services;
    qm::Scene scene;
    auto& settings = scene.CreateObject("Settings").AddComponent<qm::SavedSettings>();
    settings.services = &services;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
      ++n;
      auto timeBare = [&] {
        auto t0 = Clock::now();
        bare.Commit(static_cast<int>(n));
        bareTime += Seconds(Clock::now() - t0);
      };
      auto timeSetter = [&] {
        auto t0 = Clock::now();
        if (!settings.AdjustCoinBalance(1)) std::abort();
        setterTime += Seconds(Clock::now() - t0);
      };
      if (n % 2) {
        timeBare();
        timeSetter();
      } else {
        timeSetter();
        timeBare();
      }
    }
  }
  state.counters["bare_us"] = bareTime / static_cast<double>(n) * 1e6;
  state.counters["setter_us"] = setterTime / static_cast<double>(n) * 1e6;
  state.counters["ratio"] = setterTime / bareTime;
  std::filesystem::remove_all(bareDir);
  std::filesystem::remove_all(setterDir);
}

BENCHMARK(BM_SetterVersusBareCommit)->MinTime(4.0)->Repetitions(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
