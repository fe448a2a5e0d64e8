#pragma once
// A real PostgreSQL and a real quillmere-board for the tests: the cluster
// is made with initdb in a temporary folder (as an unprivileged user when
// the tests run as root) and started on a free loopback port; each test
// gets a database of its own and a server on it. Everything is stopped and
// removed at the end, and a watchdog stops the cluster should the test
// program die first.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qm::boardtest {

// The key the tests' servers sign tickets with.
inline constexpr const char* kTestTicketKey = "a key for the tests only, long enough to be taken";

// The cluster, one a test program.
class Postgres {
 public:
  static Postgres& Get();
  // A fresh, empty database; its connection URL.
  std::string NewDatabase();
  const std::string& error() const { return _error; }
  int port() const { return _port; }
  ~Postgres();

 private:
  Postgres();
  std::string _dir, _bin, _error;
  int _port = 0;
  int _databases = 0;
  bool _asNobody = false;
};

struct Http {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

// A quillmere-board process: the HTTP server (with verifiers beside it
// unless "verifiers" is 0), or a verifier alone.
class BoardServer {
 public:
  enum class Role { Server, Verifier };
  // Starts it on `databaseUrl` with these settings over the tests' own; fails the test when it does not come up.
  BoardServer(const std::string& databaseUrl, nlohmann::json settings = {}, bool mustStart = true,
              Role role = Role::Server);
  bool started() const { return _pid > 0; }
  ~BoardServer();
  void Stop();
  // Gone at once, as a machine that fails: SIGKILL.
  void Kill();
  bool Start();  // again, on the same port and database
  int port() const { return _port; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }
  const std::string& log() const { return _log; }
  std::string ReadLog() const;

  Http Post(const std::string& path, const std::string& body, const std::string& auth = {},
            const std::map<std::string, std::string>& headers = {}, const char* type = "application/json") const;
  Http Get(const std::string& path, const std::string& auth = {}) const;

  // A new player: its "Bearer ID:SECRET".
  std::string NewPlayer(const std::string& name = "Tester");
  // A ticket: its text and seed.
  std::pair<std::string, int> NewTicket(const std::string& auth);
  // The send's own answer (202 and the run's id when it is queued).
  Http SendRun(const std::string& auth, const std::string& ticket, const std::string& record) const;
  // `quillmere-board --config (this server's) admin ARGS`: its output and exit code.
  std::pair<std::string, int> Admin(const std::string& args) const;
  // Asks GET /v1/runs/ID for the verdict on a queued run until there is one.
  Http Verdict(const std::string& auth, const Http& sent, double seconds = 300) const;
  // Sends and waits for the verdict: what the game's client does.
  Http SendAndWait(const std::string& auth, const std::string& ticket, const std::string& record) const;

 private:
  std::string _dir, _config, _log;
  nlohmann::json _settings;
  Role _role = Role::Server;
  int _port = 0;
  int _pid = -1;
};

// Speaks raw bytes to a server on loopback: sends `bytes`, then reads what
// comes back until the server closes or `seconds` pass.
std::string Raw(int port, const std::string& bytes, double seconds = 10);
// The HTTP status of a raw answer, or 0.
int StatusOf(const std::string& answer);

// A run record that replays to what it claims: played on `seed` by a steady
// rhythm, its ending learnt from the game's own replay.
std::string HonestRecord(int seed, int holdSteps = 60, int releaseSteps = 25);
// The same record with its claim or its input changed (and its checksum made good again).
std::string Edited(const std::string& record, int addCm, bool flipAnInput, const std::string& version = {});
// `players` players with a best run each (every run's record empty), the
// distances spread with ties over 300 m, as the board keeps them.
bool FillBoard(const std::string& url, int players);
// Runs one statement on the database at `url`.
bool Exec(const std::string& url, const std::string& sql);
// Rows in a table of the database at `url`.
long long Count(const std::string& url, const std::string& table);

}  // namespace qm::boardtest
