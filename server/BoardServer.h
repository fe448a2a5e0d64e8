#pragma once
// The world board over HTTP:
//   POST /v1/players               {"name"} -> a new player's id and secret
//   POST /v1/tickets               a one-time, signed ticket and its course seed
//   POST /v1/runs                  a run's record (X-Ticket: the ticket), queued: 202 and its id
//   GET  /v1/runs/ID               the sender's verdict on the run: 202 while it waits, then 200 (ranked),
//                                  422 (refused) or 503 (not verifiable now: send it again)
//   GET  /v1/boards/best_distance  the top 10, and the asking player's rank and neighbours
//   GET  /v1/runs/ID/record        a ranked run's record
//   GET  /v1/health
// and the board's web page (WebBoard.h). The board's answer names the page
// ("page": "/").
// A player speaks as "Authorization: Bearer ID:SECRET". Answers are JSON;
// a refusal carries {"error": why}.

#include <atomic>
#include <memory>
#include <string>

#include "server/Config.h"

namespace httplib {
class Server;
}

namespace qm::board {

class Database;
class RateLimit;

// Request threads never wait on a replay: runs go to the queue table, which
// the verifiers (in this process or others) take from.
class BoardServer {
 public:
  BoardServer(Config config, Database& db, std::string gameVersion);
  ~BoardServer();
  // Binds the address; false with `error`. The port is known after it.
  bool Bind(std::string& error);
  int port() const { return _port; }
  // Serves until Stop().
  void Serve();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  int _port = 0;
};

}  // namespace qm::board
