#pragma once
// Runs the game binary headless in a temporary data folder and reads its
// summary line.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace qm::scenario {

struct RunResult {
  int status = -1;
  std::string output;      // stdout and stderr
  nlohmann::json summary;  // the object after "summary "
};

class GameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qm-scenario-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const char* bin = std::getenv("QM_QUILLMERE");
    ASSERT_NE(bin, nullptr) << "QM_QUILLMERE is set by CTest";
    binary = bin;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::string WriteScript(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  // With `botMission` ("easy", "medium", "hard") an --autoplay bot plays that mission.
  RunResult Run(const std::string& args, const std::string& botMission = "") {
    const std::string env = botMission.empty() ? "" : "QM_AUTOPLAY_MISSION=" + botMission + " ";
    return RunIn(dir, args, env);
  }
  // The same with another data folder, and `prefix` before the command (variables, `timeout`).
  RunResult RunIn(const std::string& dataDir, const std::string& args, const std::string& prefix = "") {
    RunResult r;
    std::string cmd = prefix + "'" + binary + "' --headless --data-dir '" + dataDir + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    r.status = pclose(p);
    auto at = r.output.rfind("summary {");
    if (at != std::string::npos) {
      auto end = r.output.find('\n', at);
      r.summary = nlohmann::json::parse(r.output.substr(at + 8, end - at - 8), nullptr, false);
    }
    return r;
  }

  // A copy of the shipped assets with one value replaced (another call starts from the shipped ones again).
  std::string AssetsWith(const std::string& file, const nlohmann::json::json_pointer& at, const nlohmann::json& value) {
    return AssetsWith(file, {{at, value}});
  }
  std::string AssetsWith(const std::string& file,
                         const std::vector<std::pair<nlohmann::json::json_pointer, nlohmann::json>>& edits) {
    const std::string copy = dir + "/assets";
    std::filesystem::remove_all(copy);
    std::filesystem::copy(QM_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
    std::ifstream in(copy + "/" + file);
    nlohmann::json j = nlohmann::json::parse(in);
    for (const auto& [at, value] : edits) j[at] = value;
    std::ofstream(copy + "/" + file) << j.dump(2);
    return copy;
  }

  // Stores an integer preference as the game would.
  void SetPref(const std::string& key, int value) { SetPrefAs(key, "int", std::to_string(value)); }

  // A stored preference read straight from the file, as text ("" when absent).
  std::string StoredText(const std::string& key) const {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2((dir + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
          value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
      }
    }
    sqlite3_close(db);
    return value;
  }
  int StoredInt(const std::string& key) const {
    const std::string t = StoredText(key);
    return t.empty() ? -1 : std::atoi(t.c_str());
  }
  double StoredFloat(const std::string& key) const {
    const std::string t = StoredText(key);
    return t.empty() ? -1 : std::atof(t.c_str());
  }

  // Stores a preference of any type as the game would ("int", "float", "text").
  void SetPrefAs(const std::string& key, const std::string& type, const std::string& value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/prefs.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES (?1, ?2, ?3)", -1, &st, nullptr),
        SQLITE_OK);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, type.c_str(), -1, SQLITE_TRANSIENT);
    if (type == "int")
      sqlite3_bind_int64(st, 3, std::atoll(value.c_str()));
    else if (type == "float")
      sqlite3_bind_double(st, 3, std::atof(value.c_str()));
    else
      sqlite3_bind_text(st, 3, value.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }

  static int ExitCode(const RunResult& r) { return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1; }

  // The consent accepted and the main screen reached: the start of most scripts.
  static constexpr const char* kToMain = "0.5 tap AcceptToggle\n1.0 tap PlayButton\n";

  std::string dir;
  std::string binary;
};

}  // namespace qm::scenario
