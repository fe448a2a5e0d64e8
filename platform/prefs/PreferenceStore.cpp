#include "platform/prefs/PreferenceStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"
#include "platform/prefs/StartupProblems.h"

namespace qm {

namespace fs = std::filesystem;

namespace {

// These names are stored in the type column, so they must match both the CHECK list in Prepare()
// and the comparisons in LoadRows().
const char* TypeName(PreferenceStore::Type t) {
  switch (t) {
    case PreferenceStore::Type::Int: return "int";
    case PreferenceStore::Type::Float: return "float";
    case PreferenceStore::Type::Text: return "text";
  }
  return "text";
}

// A path as the file part of an SQLite URI: '%', '?' and '#' escaped.
std::string UriPath(const std::string& p) {
  std::string out;
  for (char c : p) {
    if (c == '%' || c == '?' || c == '#') {
      char buf[4];
      // '?' becomes "%3F": three characters and the terminator fill buf exactly. Left as it is, a
      // '?' in the path would start the URI's query and cut the file name short.
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

// The error_code overload does not throw; a path that cannot be examined counts as absent.
bool Exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

PreferenceStore::PreferenceStore(const std::string& path) : _path(path) {
  if (_path.empty()) {
    StartupProblems::Report("Progress is not saved: there is no data folder.");
    return;
  }
  Open();
}

PreferenceStore::~PreferenceStore() {
  // Save() needs the open handle and the prepared statements, so it comes before CloseDatabase().
  if (!_dirty.empty() || _clearPending) Save();
  CloseDatabase();
}

// Opening sorts every failure into one of two kinds: the file is damaged (not
// a database, unsound, or not our table), which moves it aside; or the file
// cannot be used right now (no folder, no permission, disk error), which
// leaves it alone and keeps this session's values in memory.
bool PreferenceStore::Open() {
  // Only a regular file is a save: a FIFO would hang the open, a folder or
  // device is not ours. It is left alone and this session lives in memory.
  struct stat lst {};
  if (::lstat(_path.c_str(), &lst) == 0) {
    if (S_ISLNK(lst.st_mode)) {
      std::error_code ec;
      const fs::path target = fs::read_symlink(_path, ec);
      EngineLog::Info(Str("preferences: ", _path, " is a link to ", ec ? "(unreadable)" : target.string()));
    }
    struct stat st {};
    if (::stat(_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      StartupProblems::Report(Str("Progress is not saved: ", _path,
                                  " is not a regular file; it is left alone and nothing is kept this session."));
      return false;
    }
  }
  Outcome o = TryOpen();
  if (o.ok) return true;
  if (!o.damage.empty()) {
    MoveAside(o.damage);
    if (!_movedAside.empty()) {
      o = TryOpen();
      if (o.ok) return true;
    }
  }
  if (!o.failure.empty()) {
    // The file may still be readable (a read-only folder, a full disk): play
    // with the saved progress, and say that nothing new is kept.
    if (Exists(_path) && TryOpenReadOnly()) {
      StartupProblems::Report(Str("Progress is not being saved: ", _path, " cannot be written (", o.failure,
                                  "). The saved progress is played; changes last until the game closes."));
    } else {
      StartupProblems::Report(Str("Progress is not saved: ", _path, ": ", o.failure));
    }
  }
  return false;
}

bool PreferenceStore::TryOpenReadOnly() {
  // "mode=ro" reads a database whose journal files exist; "immutable=1" also
  // reads one in a folder where not even those can be made.
  for (const char* query : {"?mode=ro", "?immutable=1"}) {
    _values.clear();
    _dirty.clear();
    _hasTable = false;
    const std::string uri = "file:" + UriPath(_path) + query;
    int rc =
        sqlite3_open_v2(uri.c_str(), &_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
    Outcome o;
    if (rc == SQLITE_OK) rc = Check(o);
    if (rc == SQLITE_OK && o.damage.empty()) rc = LoadRows();
    CloseDatabase();
    if (rc == SQLITE_OK && o.damage.empty()) {
      _readOnly = true;
      return true;
    }
  }
  _values.clear();
  _dirty.clear();
  return false;
}

PreferenceStore::Outcome PreferenceStore::TryOpen() {
  Outcome o;
  _values.clear();
  _dirty.clear();
  std::error_code ec;
  fs::create_directories(fs::path(_path).parent_path(), ec);
  const bool existed = Exists(_path);
  const bool emptyFile = existed && fs::file_size(_path, ec) == 0;
  // What the write-ahead log holds before SQLite reads it: bytes it drops
  // (a commit cut short, or damage) are said, not lost in silence.
  const uintmax_t walBytes = Exists(_path + "-wal") ? fs::file_size(_path + "-wal", ec) : 0;
  // A new save is made private before SQLite opens it: its journal files
  // then take the same mode. An old one is narrowed to it.
  Files::MakePrivateFile(_path);
  int rc =
      sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(_db, 5000);
    sqlite3_extended_result_codes(_db, 1);
    rc = Check(o);
  }
  if (rc == SQLITE_OK && o.damage.empty()) rc = LoadRows();
  if (rc == SQLITE_OK && o.damage.empty()) rc = Prepare();
  if (rc == SQLITE_OK && o.damage.empty() && walBytes > 0) ReportDroppedLog(walBytes);
  if (rc != SQLITE_OK && o.damage.empty()) {
    std::string why = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
      o.damage = why;
    } else {
      o.failure = why;
    }
  }
  o.ok = rc == SQLITE_OK && o.damage.empty();
  // A file that was there but held none of our progress (empty, or another
  // database) is taken as a first launch: said, not silent.
  if (o.ok && existed && !_hasTable)
    EngineLog::Warning(Str("Saved progress in ", _path, " is empty (",
                           emptyFile ? "a file of no bytes" : "no preferences table",
                           "); the game starts as on a first launch"));
  if (!o.ok) {
    CloseDatabase();
    _values.clear();
  }
  return o;
}

// Returns an SQLite code when the check itself could not run, and puts findings about the file in
// o.damage with SQLITE_OK; callers must look at both.
int PreferenceStore::Check(Outcome& o) {
  // The whole file must be sound before we trust a single value in it, and
  // nothing is written before it has passed: a refused file stays as it was.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(_db, "PRAGMA integrity_check", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  std::string verdict;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* line = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (!verdict.empty()) verdict += "; ";
    verdict += line ? line : "";
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return rc;
  // A sound file gives the single row "ok"; otherwise the rows describe problems, joined above
  // with semicolons.
  if (verdict != "ok") {
    o.damage = "integrity check failed: " + verdict;
    return SQLITE_OK;
  }

  // Our one table; any other shape is not ours to touch.
  rc = sqlite3_prepare_v2(_db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  std::string columns;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (!columns.empty()) columns += ",";
    columns += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return rc;
  _hasTable = !columns.empty();
  if (_hasTable && columns != "key,type,value")
    o.damage = "table prefs has columns (" + columns + "), expected (key,type,value)";
  return SQLITE_OK;
}

int PreferenceStore::LoadRows() {
  if (!_hasTable) return SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(_db, "SELECT key, type, value, typeof(value) FROM prefs", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key = k ? std::string(k, static_cast<size_t>(sqlite3_column_bytes(st, 0))) : "";
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    std::string type = t ? t : "";
    const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    std::string stored = s ? s : "";
    // One value that cannot be ours costs that key alone: it is left out
    // (its default is played) and deleted at the next save, with a warning.
    std::string bad;
    if (type == "int" && stored == "integer") {
      sqlite3_int64 v = sqlite3_column_int64(st, 2);
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        bad = Str("holds ", v, ", outside the 32-bit range of an int");
      else
        _values.emplace(key, static_cast<int32_t>(v));
    } else if (type == "float" && (stored == "real" || stored == "integer")) {
      _values.emplace(key, static_cast<float>(sqlite3_column_double(st, 2)));
    } else if (type == "float" && stored == "null") {
      // SQLite keeps a NaN as NULL.
      _values.emplace(key, std::numeric_limits<float>::quiet_NaN());
    } else if (type == "text" && stored == "text") {
      const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      _values.emplace(key, std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(st, 2))));
    } else {
      bad = Str("is kept as '", type, "' but holds a value of SQL type ", stored);
    }
    if (!bad.empty()) {
      EngineLog::Warning(Str("preferences: stored \"", key, "\" ", bad, "; its default is used"));
      _dirty.insert(std::move(key));
    }
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs after Check() and LoadRows(), because it is the first step that writes. The value column
// has no declared type, so SQLite keeps each value as it was bound: the text "12" stays text,
// which LoadRows() relies on when it compares typeof(value) with the type column.
int PreferenceStore::Prepare() {
  // Durable commits: a saved value survives a kill or power cut at any instant.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                          "CREATE TABLE IF NOT EXISTS prefs ("
                          "key TEXT PRIMARY KEY NOT NULL, "
                          "type TEXT NOT NULL CHECK (type IN ('int', 'float', 'text')), "
                          "value)"}) {
    int rc = sqlite3_exec(_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  // Replacing type and value together keeps them in agreement when a key changes from, say, int to
  // text.
  int rc = sqlite3_prepare_v2(_db,
                              "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                              -1, &_upsert, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(_db, "DELETE FROM prefs WHERE key = ?1", -1, &_delete, nullptr);
  return rc;
}

void PreferenceStore::ReportDroppedLog(uintmax_t walBytes) {
  // The log's header, then each frame of a page: what SQLite kept is the
  // frames up to its last whole commit, which the checkpoint moves into the
  // main file (and empties the log).
  int frames = 0, moved = 0;
  const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &frames, &moved);
  sqlite3_stmt* st = nullptr;
  int pageSize = 4096;
  if (sqlite3_prepare_v2(_db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    pageSize = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  if (rc != SQLITE_OK || frames < 0) return;
  const uintmax_t kept = frames > 0 ? 32 + static_cast<uintmax_t>(frames) * (24 + static_cast<uintmax_t>(pageSize)) : 0;
  if (walBytes <= kept) return;
  EngineLog::Warning(Str("preferences: the write-ahead log ", _path, "-wal held ", walBytes - kept,
                         " bytes that were not whole commits (a save cut short by a stop, or damage); they were "
                         "dropped, and what was saved before them is kept"));
}

void PreferenceStore::CloseDatabase() {
  // Statements are finalized before the handle; sqlite3_close_v2() would otherwise keep the
  // connection alive until the last of them is gone.
  if (_upsert) sqlite3_finalize(_upsert);
  if (_delete) sqlite3_finalize(_delete);
  _upsert = _delete = nullptr;
  if (_db) sqlite3_close_v2(_db);
  _db = nullptr;
}

void PreferenceStore::MoveAside(const std::string& problem) {
  // Never overwrite: a name nobody has, the file and its journal files moved
  // together so the copy stays readable.
  std::string why;
  const std::string target = Files::MoveAside(_path, why, Files::kSqliteCompanions);
  if (target.empty()) {
    StartupProblems::Report(Str("Saved progress in ", _path, " is damaged (", problem,
                                ") and could not be moved aside (", why,
                                "); it is left untouched and progress is not saved this session."));
    return;
  }
  _movedAside = target;
  StartupProblems::Report(Str("Saved progress was damaged (", problem, "). It was moved to ", target,
                              " and the game starts from defaults."));
}

// The error text is only freed here; Save() reads the message from the handle instead.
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
  // The variant's alternatives and the enum must stay in the same order: index 1 is float and
  // Type::Float. Save() relies on the same cast.
  return static_cast<Type>(it->second.index());
}

int32_t PreferenceStore::GetInt(const std::string& key, int32_t def) const {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  // Types are not converted: a key set with SetFloat() gives def here, even if it holds 1.0.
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
  // A key changed ten times between saves is marked once, and Save() writes its last value.
  if (_dirty.find(key) == _dirty.end()) _dirty.insert(key);
}

void PreferenceStore::SetInt(const std::string& key, int32_t value) { Set(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void PreferenceStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PreferenceStore::DeleteKey(const std::string& key) {
  // A marked key without a value is how Save() recognises a deletion. An unknown key is not
  // marked, so it causes no transaction.
  if (_values.erase(key)) _dirty.insert(key);
}

void PreferenceStore::BeginBatch() { ++_batchDepth; }

bool PreferenceStore::EndBatch() {
  // With two nested batches the first end lowers the depth from 2 to 1 and returns true with
  // nothing written yet; the second reaches 0 and saves. Without an open batch this is a plain
  // Save().
  if (_batchDepth > 0 && --_batchDepth > 0) return true;
  return Save();
}

bool PreferenceStore::Save() {
  if (_batchDepth > 0) return true;  // the batch's end commits it all at once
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
  // Into the main file at once: a log damaged after a stop can then cost at
  // most the commit in flight, never the session's progress. (A busy reader
  // leaves it for the next commit.)
  if (ok) sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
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
  // Earlier marks are pointless once the whole table is to be emptied; keys set after this call
  // are marked anew.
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
