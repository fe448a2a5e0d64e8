/*
 * Keeps the best score of each player on each board in one SQLite table, and reads a board back
 * ranked together with the rows in `standings`. Signing in, reporting and reading each go through
 * Open, which returns at once when a connection is held, so none of them has to come first and a
 * failed open is tried again by the next call. Signing in records whether the file could be
 * opened. The best-score rule is kept by the SQL statement, while order, ranks and the row limit
 * are worked out in memory on each read.
 */
#include "platform/services/GameServices.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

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

bool LocalGameServices::Open(std::string& error) {
  if (_db && _db->handle) return true;
  // Held locally until the table exists: an early return closes the connection and leaves `_db`
  // empty, so a later call starts over.
  auto db = std::make_unique<Db>();
  if (sqlite3_open_v2(_path.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = "cannot open the leaderboard " + _path + ": " + (db->handle ? sqlite3_errmsg(db->handle) : "out of memory");
    return false;
  }
  // A board another copy of the game holds is not waited for: play goes on.
  sqlite3_busy_timeout(db->handle, 200);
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
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  // One statement, one transaction: the best only goes up.
  sqlite3_stmt* st = nullptr;
  // With 500 stored, a report of 400 or 500 fails the WHERE and leaves score and date alone, yet
  // still ends in SQLITE_DONE and counts as success; 501 replaces both.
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
  // Finalized before the result is looked at, so the failure path releases the statement too.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    error = std::string("cannot report a score: ") + sqlite3_errmsg(_db->handle);
    return false;
  }
  return true;
}

std::vector<GameServices::Entry> LocalGameServices::Board(const std::string& board, size_t maxRows, std::string& error) {
  std::vector<Entry> all;
  // Standing rows name no board, so they join whichever one is asked for, and they are still
  // returned, with `error` set, when the file cannot be opened.
  for (const Standing& s : standings) all.push_back({0, s.name, s.score, "", false});
  if (Open(error)) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(_db->handle, "SELECT player, score, reported_at FROM scores WHERE board = ?1", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, board.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) {
        Entry e;
        e.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        e.score = sqlite3_column_int64(st, 1);
        e.date = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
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
  // A tie takes the rank above it and the next score its position: 900, 700, 700, 500 rank 1, 2,
  // 2, 4.
  for (size_t i = 0; i < all.size(); ++i)
    all[i].rank = i > 0 && all[i].score == all[i - 1].score ? all[i - 1].rank : static_cast<int>(i) + 1;
  // The first rows, and the player's wherever it stands.
  std::vector<Entry> out;
  // With `maxRows` 3 and the player eighth, rows 1, 2, 3 and 8 are gathered, then index 2 is
  // erased, leaving 1, 2 and 8. With `maxRows` 0 the player's row alone is returned.
  for (size_t i = 0; i < all.size(); ++i)
    if (out.size() < maxRows || (all[i].isPlayer && std::none_of(out.begin(), out.end(), [](const Entry& e) { return e.isPlayer; })))
      out.push_back(all[i]);
  if (out.size() > maxRows && maxRows > 0) {
    // Room for the player's row: the last of the first rows goes.
    out.erase(out.begin() + static_cast<long>(maxRows) - 1);
  }
  return out;
}

}  // namespace qm
