#pragma once
// The persistent key-value store: typed entries (32-bit int, 32-bit float,
// text) under text keys, kept in one SQLite file in the data folder.
//
// Sets change the in-memory copy and mark the key; Save() writes every marked
// key in one committed transaction. The database runs in WAL mode with
// synchronous=FULL, so a value whose Save() has returned survives a kill or a
// power cut at any instant, and a Save() cut short leaves the previous values
// whole. Keys and values reach SQL only as bound parameters.
//
// A file that is not a database, fails its integrity check or holds a table
// that is not ours is moved aside under a timestamped name (never
// overwritten), reported on the log and in StartupProblems, and the store
// starts empty.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qm {

class PreferenceStore {
 public:
  enum class Type { Int, Float, Text };
  using Value = std::variant<int32_t, float, std::string>;

  static constexpr const char* kFileName = "prefs.sqlite3";

  // Opens or creates the store at `path`; an empty path means memory only.
  explicit PreferenceStore(const std::string& path);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  bool HasKey(const std::string& key) const;
  std::optional<Type> TypeOf(const std::string& key) const;
  // The stored value when the key holds that type, else `def`.
  int32_t GetInt(const std::string& key, int32_t def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;

  void SetInt(const std::string& key, int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);

  // Writes every change since the last save in one transaction. False (and
  // an error on the log) when the disk refused it; the changes stay pending
  // and the next Save() tries again.
  bool Save();
  // Saves between these two wait for the outermost end, where everything
  // changed in between commits in one transaction: a kill in the middle
  // keeps all of it or none.
  void BeginBatch();
  bool EndBatch();
  // Removes every entry, committed at once.
  bool DeleteAll();

  // Every key in key order (tests and tools).
  std::vector<std::string> Keys() const;
  size_t size() const { return _values.size(); }
  const std::string& path() const { return _path; }
  // False when the store could not open its file and lives in memory only.
  bool persistent() const { return _db != nullptr && !_path.empty(); }
  // True when the file could only be read: its values are played, nothing is written.
  bool readOnly() const { return _readOnly; }
  // Where a damaged file was moved when this store opened, or "".
  const std::string& movedAsidePath() const { return _movedAside; }

 private:
  struct Outcome {
    bool ok = false;
    std::string damage;   // why the file is unfit: move it aside
    std::string failure;  // why it cannot be used now: leave it alone
  };
  bool Open();
  Outcome TryOpen();
  bool TryOpenReadOnly();
  int Check(Outcome& o);
  // Reads every row; a row that cannot be ours is left out with a warning (see the .cpp).
  int LoadRows();
  int Prepare();
  void CloseDatabase();
  // Says on the log when SQLite dropped part of a write-ahead log of `walBytes` at the open.
  void ReportDroppedLog(uintmax_t walBytes);
  void MoveAside(const std::string& problem);
  bool Exec(const char* sql);
  void Set(const std::string& key, Value v);

  std::string _path;
  std::string _movedAside;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _upsert = nullptr;
  sqlite3_stmt* _delete = nullptr;
  std::map<std::string, Value, std::less<>> _values;
  std::set<std::string, std::less<>> _dirty;
  bool _clearPending = false;
  int _batchDepth = 0;
  bool _hasTable = false;
  bool _readOnly = false;
};

}  // namespace qm
