#include "platform/services/GameServices.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/prefs/StartupProblems.h"

namespace qm {

struct LocalGameServices::Db {
  sqlite3* handle = nullptr;
  // SQLite normally hands back a handle even when opening fails, so this also closes the
  // connection of a failed Open.
  ~Db() {
    if (handle) sqlite3_close(handle);
  }
};

LocalGameServices::LocalGameServices(std::string path, std::string player)
    : _path(std::move(path)), _player(std::move(player)) {}

// Defaulted here and not in the header, because the unique_ptr can only delete Db where the struct
// is complete.
LocalGameServices::~LocalGameServices() = default;

std::string LocalGameServices::LocalProfileName() {
  if (const passwd* pw = getpwuid(getuid())) {
    std::string gecos = pw->pw_gecos ? pw->pw_gecos : "";
    // With no comma, find gives npos and the whole field is kept; "Full Name,Room 4" becomes "Full
    // Name".
    gecos = gecos.substr(0, gecos.find(','));  // the full name comes first
    if (!gecos.empty()) return gecos;
    if (pw->pw_name && *pw->pw_name) return pw->pw_name;
  }
  if (const char* u = std::getenv("USER"); u && *u) return u;
  return "Player";
}

namespace {

// Why an open board is not ours to use ("" when it is): it must pass
// SQLite's check and hold our one table as we make it.
std::string BoardDamage(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  std::string verdict;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* line = sqlite3_column_text(st, 0);
    if (!verdict.empty()) verdict += "; ";
    verdict += line ? reinterpret_cast<const char*>(line) : "";
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return sqlite3_errmsg(db);
  if (verdict != "ok") return "integrity check failed: " + verdict;
  // Each column as "name type notnull pk"; an empty list is a new board.
  if (sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('scores') ORDER BY cid", -1,
                         &st, nullptr) != SQLITE_OK)
    return sqlite3_errmsg(db);
  std::string columns;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (!columns.empty()) columns += ", ";
    for (int c = 0; c < 4; ++c) {
      const unsigned char* v = sqlite3_column_text(st, c);
      if (c) columns += ' ';
      if (v) columns += reinterpret_cast<const char*>(v);
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return sqlite3_errmsg(db);
  const std::string ours = "board TEXT 1 1, player TEXT 1 2, score INTEGER 1 0, reported_at TEXT 1 0";
  if (!columns.empty() && columns != ours) return "table scores is (" + columns + "), not (" + ours + ")";
  return "";
}

}  // namespace

bool LocalGameServices::Open(std::string& error) {
  if (_db && _db->handle) return true;
  struct stat st {};
  if (::stat(_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = "the leaderboard " + _path + " is not a regular file; it is left alone";
    return false;
  }
  // A board of no bytes was cut short, not begun: it is damaged like any other.
  const bool empty = ::stat(_path.c_str(), &st) == 0 && st.st_size == 0;
  Files::MakePrivateFile(_path);
  auto db = std::make_unique<Db>();
  if (sqlite3_open_v2(_path.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = "cannot open the leaderboard " + _path + ": " + (db->handle ? sqlite3_errmsg(db->handle) : "out of memory");
    return false;
  }
  // A board another copy of the game holds is not waited for: play goes on.
  sqlite3_busy_timeout(db->handle, 200);
  const std::string damage = empty ? "a file of no bytes" : BoardDamage(db->handle);
  if (!damage.empty()) {
    // Damaged: moved aside with its journal files, never written over, and a fresh board begun.
    db.reset();
    std::string why;
    const std::string aside = Files::MoveAside(_path, why, Files::kSqliteCompanions);
    if (aside.empty()) {
      error = "the leaderboard " + _path + " is damaged (" + damage + ") and could not be moved aside (" + why + ")";
      return false;
    }
    StartupProblems::Report("The leaderboard was damaged (" + damage + "). It was moved to " + aside +
                            " and a new one is started with the saved best.");
    return Open(error);
  }
  char* msg = nullptr;
  if (sqlite3_exec(db->handle,
                   "CREATE TABLE IF NOT EXISTS scores (board TEXT NOT NULL, player TEXT NOT NULL, "
                   "score INTEGER NOT NULL, reported_at TEXT NOT NULL, PRIMARY KEY (board, player))",
                   nullptr, nullptr, &msg) != SQLITE_OK) {
    error = "cannot set up the leaderboard " + _path + ": " + (msg ? msg : "?");
    sqlite3_free(msg);
    return false;
  }
  _db = std::move(db);
  return true;
}

bool LocalGameServices::SignIn(std::string& playerName, std::string& error) {
  _signedIn = Open(error);
  playerName = _player;
  return _signedIn;
}

bool LocalGameServices::ReportScore(const std::string& board, int64_t score, std::string& error) {
  if (!Open(error)) return false;
  // The game's clock, so that a replayed session records the same board.
  const DateTime now = Clock::Now();
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year(), now.month(), now.day());
  // One statement, one transaction: the best only goes up.
  sqlite3_stmt* st = nullptr;
  const char* sql =
      "INSERT INTO scores (board, player, score, reported_at) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT (board, player) DO UPDATE SET score = excluded.score, reported_at = excluded.reported_at "
      "WHERE excluded.score > scores.score";
  if (sqlite3_prepare_v2(_db->handle, sql, -1, &st, nullptr) != SQLITE_OK) {
    error = std::string("cannot report a score: ") + sqlite3_errmsg(_db->handle);
    return false;
  }
  sqlite3_bind_text(st, 1, board.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, _player.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 3, score);
  sqlite3_bind_text(st, 4, date, -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    error = std::string("cannot report a score: ") + sqlite3_errmsg(_db->handle);
    return false;
  }
  return true;
}

std::vector<GameServices::Entry> LocalGameServices::Board(const std::string& board, size_t maxRows,
                                                          std::string& error) {
  std::vector<Entry> all;
  for (const Standing& s : standings) all.push_back({0, s.name, s.score, "", false});
  if (Open(error)) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(_db->handle, "SELECT player, score, reported_at FROM scores WHERE board = ?1", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, board.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) {
        // A row that is not what we write is left out, never read through.
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER ||
            sqlite3_column_type(st, 2) != SQLITE_TEXT)
          continue;
        Entry e;
        e.name = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                             static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        e.score = sqlite3_column_int64(st, 1);
        e.date = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                             static_cast<size_t>(sqlite3_column_bytes(st, 2)));
        if (e.name.empty() || e.name.size() > 200 || e.score < 0 || e.date.size() > 32) continue;
        e.isPlayer = e.name == _player;
        all.push_back(e);
      }
      sqlite3_finalize(st);
    } else {
      error = std::string("cannot read the leaderboard: ") + sqlite3_errmsg(_db->handle);
    }
  }
  // Best first; on a tie the player's own row, then by name.
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.isPlayer != b.isPlayer) return a.isPlayer;
    return a.name < b.name;
  });
  for (size_t i = 0; i < all.size(); ++i)
    all[i].rank = i > 0 && all[i].score == all[i - 1].score ? all[i - 1].rank : static_cast<int>(i) + 1;
  // The first rows, and the player's wherever it stands.
  std::vector<Entry> out;
  for (size_t i = 0; i < all.size(); ++i)
    if (out.size() < maxRows ||
        (all[i].isPlayer && std::none_of(out.begin(), out.end(), [](const Entry& e) { return e.isPlayer; })))
      out.push_back(all[i]);
  if (out.size() > maxRows && maxRows > 0) {
    // Room for the player's row: the last of the first rows goes.
    out.erase(out.begin() + static_cast<long>(maxRows) - 1);
  }
  return out;
}

}  // namespace qm
