#pragma once
// The board server's settings: a JSON file, then the environment over it
// (QM_BOARD_LISTEN, QM_BOARD_DATABASE_URL, QM_BOARD_GAME, QM_BOARD_VERIFIERS,
// QM_BOARD_TICKET_KEY). Every figure has bounds; a file that breaks a rule
// stops the server with the file, the key and the rule.

#include <optional>
#include <string>
#include <vector>

namespace qm::board {

struct Config {
  std::string host = "127.0.0.1";
  int port = 8380;
  // A libpq connection string or URL. It may carry a password, so it is
  // never logged.
  std::string databaseUrl = "postgresql:///quillmere_board";
  int databaseConnections = 4;
  int httpThreads = 8;
  // A request must arrive whole within this many seconds of its first byte.
  int requestSeconds = 20;

  // The verifier: the game binary, replaying each record headless.
  std::string game;          // empty: the quillmere beside this program, then on PATH
  int verifiers = 2;         // in this process; 0: the server only queues, verifiers run apart
  int verifierQueue = 1000;  // runs waiting beyond this are answered 429
  int verifierSeconds = 30;
  int verifierLeaseSeconds = 0;  // how long a taken run is its verifier's; 0: verifierSeconds + 30
  int verifierMemoryMb = 1024;   // 0: no address-space limit (sanitizer builds reserve terabytes)

  // The board's web page: its files (empty: the installed ones beside this
  // program, else the source tree's server/web), and the game's catalogue
  // for the names of outfits and packs (empty: the game's installed data,
  // else the source tree's; without one the page shows their ids).
  std::string web;
  std::string catalogue;

  int maxRecordBytes = 64 * 1024;
  int maxRunSeconds = 3600;

  // Tickets: signed with this key (kept out of the file and the log when
  // it comes from the environment or a key file).
  std::string ticketKey;
  int ticketHours = 24;
  // A record must arrive at least this share of its game time after its
  // ticket: 1 means no faster than the run could be played.
  double realTimeShare = 1.0;

  int runsPerMinutePerPlayer = 6;
  int ticketsPerMinutePerPlayer = 12;
  int requestsPerMinutePerAddress = 600;
  int playersPerHourPerAddress = 20;

  // Housekeeping: refused records are kept this many days for review; the
  // clean-up runs at start and every `cleanupSeconds`.
  int refusedDays = 30;
  int cleanupSeconds = 3600;
  // A ranked run is marked for review when more than this share of its
  // presses are let go one step after they were made.
  double reviewOneStepShare = 0.05;
  // The proxies in front of the board (their addresses, as they connect):
  // only from these is X-Forwarded-For taken as the client's address.
  std::vector<std::string> trustedProxies;

  // Loads `path` (empty: the defaults) and the environment. Nullopt with
  // `error` naming the file, the key and the rule.
  static std::optional<Config> Load(const std::string& path, std::string& error);
  // Every setting, its default and what it does, for --help.
  static const char* Help();
};

}  // namespace qm::board
