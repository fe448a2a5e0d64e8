#include "platform/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"
#include "platform/prefs/StartupProblems.h"

namespace qm {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<PreferenceStore>& SharedSlot() {
  static std::unique_ptr<PreferenceStore> store;
  return store;
}

const char* TypeName(PreferenceStore::Type t) {
  switch (t) {
    case PreferenceStore::Type::Int: return "int";
    case PreferenceStore::Type::Float: return "float";
    case PreferenceStore::Type::Text: return "text";
  }
  return "text";
}

// Local time, safe in a file name: 2026-12-23T03-54-39.
std::string Stamp() {
  DateTime now = Clock::Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d-%02d-%02d", now.year(), now.month(), now.day(), now.hour(),
                now.minute(), now.second());
  return buf;
}

bool Exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

PreferenceStore& PreferenceStore::Shared() {
  auto& slot = SharedSlot();
  if (!slot) {
    const std::string& dir = Application::dataPath();
    slot = std::make_unique<PreferenceStore>(dir.empty() ? std::string() : dir + "/" + kFileName);
  }
  return *slot;
}

void PreferenceStore::CloseShared() { SharedSlot().reset(); }

PreferenceStore::PreferenceStore(const std::string& path) : _path(path) {
  if (_path.empty()) {
    StartupProblems::Report("Progress is not saved: there is no data folder.");
    return;
  }
  Open();
}

PreferenceStore::~PreferenceStore() {
  if (!_dirty.empty() || _clearPending) Save();
  CloseDatabase();
}

bool PreferenceStore::Open() {
  std::string problem;
  if (OpenDatabase(problem) && Check(problem) && LoadRows(problem)) return true;
  CloseDatabase();
  _values.clear();
  if (problem.empty()) return false;  // reported already (cannot open at all)
  MoveAside(problem);
  if (!_movedAside.empty()) {
    std::string again;
    if (OpenDatabase(again) && Check(again) && LoadRows(again)) return true;
    CloseDatabase();
    _values.clear();
    StartupProblems::Report(Str("Progress is not saved: ", _path, ": ", again));
  }
  return false;
}

bool PreferenceStore::OpenDatabase(std::string& problem) {
  std::error_code ec;
  fs::create_directories(fs::path(_path).parent_path(), ec);
  int rc = sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    std::string why = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
    CloseDatabase();
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
      problem = why;
    } else {
      StartupProblems::Report(Str("Progress is not saved: cannot open ", _path, ": ", why));
    }
    return false;
  }
  sqlite3_busy_timeout(_db, 5000);
  sqlite3_extended_result_codes(_db, 1);
  // The first statements read the header: a file that is not a database fails here.
  char* err = nullptr;
  rc = sqlite3_exec(_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &err);
  if (rc == SQLITE_OK) rc = sqlite3_exec(_db, "PRAGMA synchronous=FULL", nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string why = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
      problem = why;
    } else {
      StartupProblems::Report(Str("Progress is not saved: cannot open ", _path, ": ", why));
    }
    return false;
  }
  return true;
}

bool PreferenceStore::Check(std::string& problem) {
  // The whole file must be sound before we trust a single value in it.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(_db, "PRAGMA integrity_check", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    problem = sqlite3_errmsg(_db);
    return false;
  }
  std::string verdict;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* line = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (!verdict.empty()) verdict += "; ";
    verdict += line ? line : "";
  }
  if (rc != SQLITE_DONE) verdict = sqlite3_errmsg(_db);
  sqlite3_finalize(st);
  if (verdict != "ok") {
    problem = "integrity check failed: " + verdict;
    return false;
  }

  // Our one table, created when missing; any other shape is not ours to touch.
  if (!Exec("CREATE TABLE IF NOT EXISTS prefs ("
            "key TEXT PRIMARY KEY NOT NULL, "
            "type TEXT NOT NULL CHECK (type IN ('int', 'float', 'text')), "
            "value)")) {
    problem = sqlite3_errmsg(_db);
    return false;
  }
  rc = sqlite3_prepare_v2(_db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    problem = sqlite3_errmsg(_db);
    return false;
  }
  std::string columns;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (!columns.empty()) columns += ",";
    columns += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  if (columns != "key,type,value") {
    problem = "table prefs has columns (" + columns + "), expected (key,type,value)";
    return false;
  }
  return true;
}

bool PreferenceStore::LoadRows(std::string& problem) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(_db, "SELECT key, type, value, typeof(value) FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
    problem = sqlite3_errmsg(_db);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key = k ? std::string(k, static_cast<size_t>(sqlite3_column_bytes(st, 0))) : "";
    std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    std::string stored = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    if (type == "int" && stored == "integer") {
      sqlite3_int64 v = sqlite3_column_int64(st, 2);
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        problem = Str("entry '", key, "': int value ", v, " is outside the 32-bit range");
        break;
      }
      _values.emplace(std::move(key), static_cast<int32_t>(v));
    } else if (type == "float" && (stored == "real" || stored == "integer")) {
      _values.emplace(std::move(key), static_cast<float>(sqlite3_column_double(st, 2)));
    } else if (type == "float" && stored == "null") {
      // SQLite keeps a NaN as NULL.
      _values.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
    } else if (type == "text" && stored == "text") {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      _values.emplace(std::move(key), std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, 2))));
    } else {
      problem = Str("entry '", key, "': type '", type, "' holds a value of SQL type ", stored);
      break;
    }
  }
  if (problem.empty() && rc != SQLITE_DONE) problem = sqlite3_errmsg(_db);
  sqlite3_finalize(st);
  if (!problem.empty()) return false;

  if (sqlite3_prepare_v2(_db,
                         "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                         -1, &_upsert, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(_db, "DELETE FROM prefs WHERE key = ?1", -1, &_delete, nullptr) != SQLITE_OK) {
    problem = sqlite3_errmsg(_db);
    return false;
  }
  return true;
}

void PreferenceStore::CloseDatabase() {
  if (_upsert) sqlite3_finalize(_upsert);
  if (_delete) sqlite3_finalize(_delete);
  _upsert = _delete = nullptr;
  if (_db) sqlite3_close_v2(_db);
  _db = nullptr;
}

void PreferenceStore::MoveAside(const std::string& problem) {
  // Never overwrite: pick a name nobody has, then move the file and its
  // journal files together so the copy stays readable.
  std::string base = _path + ".damaged-" + Stamp();
  std::string target = base;
  for (int i = 1; Exists(target) || Exists(target + "-wal"); ++i) target = Str(base, "-", i);
  std::error_code ec;
  fs::rename(_path, target, ec);
  if (ec) {
    StartupProblems::Report(Str("Saved progress in ", _path, " is damaged (", problem,
                                ") and could not be moved aside (", ec.message(),
                                "); it is left untouched and progress is not saved this session."));
    return;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (!Exists(_path + suffix)) continue;
    std::error_code ec2;
    fs::rename(_path + suffix, target + suffix, ec2);
  }
  _movedAside = target;
  StartupProblems::Report(Str("Saved progress was damaged (", problem, "). It was moved to ", target,
                              " and the game starts from defaults."));
}

bool PreferenceStore::Exec(const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(_db, sql, nullptr, nullptr, &err);
  if (err) sqlite3_free(err);
  return rc == SQLITE_OK;
}

bool PreferenceStore::HasKey(const std::string& key) const { return _values.find(key) != _values.end(); }

std::optional<PreferenceStore::Type> PreferenceStore::TypeOf(const std::string& key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return static_cast<Type>(it->second.index());
}

int32_t PreferenceStore::GetInt(const std::string& key, int32_t def) const {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
  return def;
}

float PreferenceStore::GetFloat(const std::string& key, float def) const {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return def;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return def;
}

void PreferenceStore::Set(const std::string& key, Value v) {
  auto it = _values.find(key);
  if (it == _values.end()) {
    _values.emplace(key, std::move(v));
  } else {
    it->second = std::move(v);
  }
  if (_dirty.find(key) == _dirty.end()) _dirty.insert(key);
}

void PreferenceStore::SetInt(const std::string& key, int32_t value) { Set(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void PreferenceStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PreferenceStore::DeleteKey(const std::string& key) {
  if (_values.erase(key)) _dirty.insert(key);
}

bool PreferenceStore::Save() {
  if (_dirty.empty() && !_clearPending) return true;
  if (!_db) {
    // Memory only: the values stay for this session.
    _dirty.clear();
    _clearPending = false;
    return false;
  }
  bool ok = Exec("BEGIN IMMEDIATE");
  if (ok && _clearPending) ok = Exec("DELETE FROM prefs");
  for (auto it = _dirty.begin(); ok && it != _dirty.end(); ++it) {
    const std::string& key = *it;
    auto v = _values.find(key);
    sqlite3_stmt* st = v == _values.end() ? _delete : _upsert;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (v != _values.end()) {
      sqlite3_bind_text(st, 2, TypeName(static_cast<Type>(v->second.index())), -1, SQLITE_STATIC);
      if (auto* i = std::get_if<int32_t>(&v->second)) {
        sqlite3_bind_int(st, 3, *i);
      } else if (auto* f = std::get_if<float>(&v->second)) {
        sqlite3_bind_double(st, 3, static_cast<double>(*f));
      } else {
        const std::string& t = std::get<std::string>(v->second);
        sqlite3_bind_text(st, 3, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
      }
    }
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
  if (ok) ok = Exec("COMMIT");
  if (!ok) {
    EngineLog::Error(Str("preferences: saving to ", _path, " failed: ", sqlite3_errmsg(_db)));
    Exec("ROLLBACK");
    return false;
  }
  _dirty.clear();
  _clearPending = false;
  return true;
}

bool PreferenceStore::DeleteAll() {
  _values.clear();
  _dirty.clear();
  _clearPending = true;
  return Save();
}

std::vector<std::string> PreferenceStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(_values.size());
  for (auto& [k, v] : _values) keys.push_back(k);
  return keys;
}

}  // namespace qm
