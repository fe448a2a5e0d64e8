/*
 * Runs the board for real in tests: a throwaway PostgreSQL cluster, quillmere-board processes on
 * databases in it, and helpers that speak to both. The cluster comes up on the first
 * Postgres::Get(); a test then takes a URL from NewDatabase() and gives it to a BoardServer, which
 * writes its settings to a file, forks the program and learns the port from the log. The HTTP
 * helpers go to that port, so they need a Start() that succeeded in the server role. HonestRecord
 * and Edited make the run records to send, while FillBoard, Exec and Count go round the server to
 * the database itself.
 */
#include "BoardFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "game/records/RunRecord.h"
#include "platform/core/Application.h"

namespace qm::boardtest {
namespace {

namespace fs = std::filesystem;

// Binding to port 0 lets the kernel pick a free port, and getsockname reads back which one. The
// socket is closed before the number is returned, so that PostgreSQL can bind it.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

// Runs a command line (our own paths only) and gives its status.
int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

// A file that cannot be opened reads as an empty string. BoardServer::Start counts on this: before
// the first start there is no log, and its size must come out as 0.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// The cluster is made on the first call and destroyed when the program exits normally, so tests
// that never ask for it do not pay for initdb.
Postgres& Postgres::Get() {
  static Postgres pg;
  return pg;
}

// A step that fails leaves its reason in _error and returns. The object still counts as
// constructed, so the destructor runs and removes whatever folder was made.
Postgres::Postgres() {
  std::vector<std::string> found;
  std::error_code ec;
  // With the error code given, a missing folder makes an empty loop instead of an exception, and
  // the check below reports it.
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(e.path() / "bin" / "initdb")) found.push_back((e.path() / "bin").string());
  if (found.empty()) {
    _error = "PostgreSQL's initdb is not installed (tools/install-deps.sh test installs it)";
    return;
  }
  // The order is that of text: the folder of version 15 comes before that of 16, and the last one
  // is taken.
  std::sort(found.begin(), found.end());
  _bin = found.back();
  char tmpl[] = "/tmp/qm-pg-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    _error = "no temporary folder";
    return;
  }
  _dir = tmpl;
  // PostgreSQL refuses to run as root: the cluster then belongs to nobody.
  std::string as;
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    // mkdtemp makes the folder for its owner alone (mode 0700), so nobody could not even enter it
    // without this chown.
    if (!nobody || ::chown(_dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
      _error = "cannot give the cluster's folder to nobody";
      return;
    }
    as = "runuser -u nobody -- ";
    _asNobody = true;
  }
  _port = FreePort();
  const std::string data = _dir + "/data";
  // The shell opens initdb.log before runuser changes the user, so the log is written with the
  // test program's own rights.
  if (Shell(as + "'" + _bin + "/initdb' -D '" + data + "' -U board --auth=trust -E UTF8 --no-sync >'" + _dir +
            "/initdb.log' 2>&1") != 0) {
    _error = "initdb failed: " + Slurp(_dir + "/initdb.log");
    return;
  }
  // The Unix socket goes into the cluster's own folder, which its user can write to. With fsync
  // off a crash of the machine could spoil the data, which is no loss here as it goes with the
  // tests.
  const std::string opts = "-p " + std::to_string(_port) + " -k " + _dir +
                           " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300";
  // -w makes pg_ctl wait until the server takes connections, so NewDatabase can connect as soon as
  // the constructor is done.
  if (Shell(as + "'" + _bin + "/pg_ctl' -D '" + data + "' -l '" + _dir + "/pg.log' -w -o '" + opts +
            "' start >/dev/null 2>&1") != 0) {
    _error = "pg_ctl start failed: " + Slurp(_dir + "/pg.log");
    return;
  }
  // The watchdog: should this program die without its destructors, the
  // cluster goes with it.
  const pid_t parent = ::getpid();
  // The parent's id and this command are made before the fork. A child that asked for its parent
  // only later could already have been handed to another process, and would then wait for the
  // wrong one.
  const std::string stop = as + "'" + _bin + "/pg_ctl' -D '" + data + "' -m immediate stop >/dev/null 2>&1";
  if (::fork() == 0) {
    ::setsid();
    while (::getppid() == parent) ::usleep(200000);
    // After a normal end the destructor has stopped the cluster and removed the folder, so there
    // is no pid file and nothing to do. The _exit below leaves without running the destructors and
    // exit handlers copied from the test program.
    if (fs::exists(data + "/postmaster.pid")) std::system(stop.c_str());
    ::_exit(0);
  }
}

// An empty _dir means the constructor gave up before it made a folder. Otherwise the stop waits
// (-w), so that the server no longer writes to the files while they are removed.
Postgres::~Postgres() {
  if (_dir.empty()) return;
  const std::string as = _asNobody ? "runuser -u nobody -- " : "";
  if (fs::exists(_dir + "/data/postmaster.pid"))
    Shell(as + "'" + _bin + "/pg_ctl' -D '" + _dir + "/data' -m fast -w stop >/dev/null 2>&1");
  std::error_code ec;
  fs::remove_all(_dir, ec);
}

// Gives an empty string when the database cannot be made. The process id and a counter keep the
// names apart: process 4242 makes board_4242_1, then board_4242_2. A failed connection needs no
// branch of its own: PQexec then yields no good result, and PQclear and PQfinish must run either
// way.
std::string Postgres::NewDatabase() {
  const std::string admin = "postgresql://board@127.0.0.1:" + std::to_string(_port) + "/postgres";
  PGconn* c = PQconnectdb(admin.c_str());
  const std::string name = "board_" + std::to_string(::getpid()) + "_" + std::to_string(++_databases);
  PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  PQfinish(c);
  return ok ? "postgresql://board@127.0.0.1:" + std::to_string(_port) + "/" + name : std::string();
}

BoardServer::BoardServer(const std::string& databaseUrl, nlohmann::json settings, bool mustStart, Role role)
    : _role(role) {
  char tmpl[] = "/tmp/qm-board-XXXXXX";
  if (::mkdtemp(tmpl)) _dir = tmpl;
  // Port 0 leaves the choice to the server; Start reads the real one from the log.
  _settings = {{"host", "127.0.0.1"},
               {"port", 0},
               {"databaseUrl", databaseUrl},
               {"game", QM_QUILLMERE_PATH},
               // The sanitizers' builds reserve terabytes of address space.
               {"verifierMemoryMb", 0},
               {"verifierSeconds", 240},
               {"realTimeShare", 0},
               {"runsPerMinutePerPlayer", 1000},
               {"ticketsPerMinutePerPlayer", 1000},
               {"playersPerHourPerAddress", 1000}};
  // The caller's settings win key by key at the top level: a nested object replaces the default
  // whole and is not merged into it. The default argument is a JSON null, over which the loop does
  // nothing.
  for (auto it = settings.begin(); it != settings.end(); ++it) _settings[it.key()] = it.value();
  _config = _dir + "/board.json";
  _log = _dir + "/board.log";
  const bool up = Start();
  // Without mustStart a failed start is no test failure; the test looks at started() or the log
  // itself.
  if (mustStart) {
    EXPECT_TRUE(up) << ReadLog();
  }
}

bool BoardServer::Start() {
  // _port is 0 until a start has succeeded, so the first start uses the port from the settings.
  // Later ones ask for the port learnt then, which keeps url() valid across Stop or Kill and
  // Start.
  if (_port) _settings["port"] = _port;
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // child reads it.
  std::ofstream(_config) << _settings.dump();
  // A restart appends to the same log: only what comes after is read.
  const size_t from = ReadLog().size();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    // A key file named in the settings is the test's own key.
    if (!_settings.contains("ticketKeyFile"))
      ::setenv("QM_BOARD_TICKET_KEY", kTestTicketKey, 1);
    else
      ::unsetenv("QM_BOARD_TICKET_KEY");
    if (_role == Role::Verifier)
      ::execl(QM_BOARD_PATH, QM_BOARD_PATH, "verifier", "--config", _config.c_str(), static_cast<char*>(nullptr));
    else
      ::execl(QM_BOARD_PATH, QM_BOARD_PATH, "--config", _config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  _pid = pid;
  static const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
  // 1200 rounds with a pause of 50 ms make at least 60 seconds. A verifier opens no port to wait
  // for, so its first log line counts as being up and _port stays as it was.
  for (int i = 0; i < 1200; ++i) {
    const std::string log = ReadLog().substr(from);
    std::smatch m;
    if (_role == Role::Verifier && log.find("quillmere-board verifier:") != std::string::npos) return true;
    if (std::regex_search(log, m, listening)) {
      _port = std::stoi(m[1]);
      return true;
    }
    int status = 0;
    // The child has already ended, with 127 if the program could not be run. This call has reaped
    // it, so _pid is cleared: its number may be given to another process, which Stop must not
    // signal.
    if (::waitpid(_pid, &status, WNOHANG) == _pid) {
      _pid = -1;
      return false;
    }
    ::usleep(50000);
  }
  // Time is up but the process still runs; _pid is kept so that Stop can end it.
  return false;
}

// Asks the process to end and blocks until it has. A second call does nothing, as _pid is then -1.
// The settings, the port and the log stay for another Start.
void BoardServer::Stop() {
  if (_pid <= 0) return;
  ::kill(_pid, SIGTERM);
  int status = 0;
  ::waitpid(_pid, &status, 0);
  _pid = -1;
}

void BoardServer::Kill() {
  if (_pid <= 0) return;
  ::kill(_pid, SIGKILL);
  int status = 0;
  ::waitpid(_pid, &status, 0);
  _pid = -1;
}

BoardServer::~BoardServer() {
  Stop();
  std::error_code ec;
  fs::remove_all(_dir, ec);
}

std::string BoardServer::ReadLog() const { return Slurp(_log); }

namespace {
// Status 0 means that no HTTP answer came at all. A header sent more than once keeps just its last
// value, and names are looked up exactly as the server spelt them.
Http FromResult(const httplib::Result& r) {
  Http h;
  if (!r) return h;
  h.status = r->status;
  h.body = r->body;
  for (const auto& [k, v] : r->headers) h.headers[k] = v;
  return h;
}
// An empty auth sends no Authorization header, rather than an empty one.
httplib::Headers HeadersOf(const std::string& auth, const std::map<std::string, std::string>& more) {
  httplib::Headers h;
  if (!auth.empty()) h.emplace("Authorization", auth);
  for (const auto& [k, v] : more) h.emplace(k, v);
  return h;
}
}  // namespace

Http BoardServer::Post(const std::string& path, const std::string& body, const std::string& auth,
                       const std::map<std::string, std::string>& headers, const char* type) const {
  httplib::Client cli("127.0.0.1", _port);
  cli.set_read_timeout(300, 0);
  return FromResult(cli.Post(path, HeadersOf(auth, headers), body, type));
}

Http BoardServer::Get(const std::string& path, const std::string& auth) const {
  httplib::Client cli("127.0.0.1", _port);
  cli.set_read_timeout(60, 0);
  return FromResult(cli.Get(path, HeadersOf(auth, {})));
}

// A failed EXPECT does not stop the test, so a body that is not a JSON object must still be
// handled: it gives an empty string.
std::string BoardServer::NewPlayer(const std::string& name) {
  const Http h = Post("/v1/players", nlohmann::json{{"name", name}}.dump());
  EXPECT_EQ(h.status, 201) << h.body;
  const auto j = h.json();
  if (!j.is_object()) return {};
  return "Bearer " + j.value("id", "") + ":" + j.value("secret", "");
}

std::pair<std::string, int> BoardServer::NewTicket(const std::string& auth) {
  const Http h = Post("/v1/tickets", "", auth);
  EXPECT_EQ(h.status, 201) << h.body;
  const auto j = h.json();
  if (!j.is_object()) return {};
  return {j.value("ticket", ""), j.value("seed", 0)};
}

// The body is the bare bytes of the record, so the ticket travels in a header.
Http BoardServer::SendRun(const std::string& auth, const std::string& ticket, const std::string& record) const {
  return Post("/v1/runs", record, auth, {{"X-Ticket", ticket}}, "application/octet-stream");
}

// `args` goes to the shell as it is, so the caller quotes what needs quoting. The exit code is -1
// when the command could not be started or was ended by a signal.
std::pair<std::string, int> BoardServer::Admin(const std::string& args) const {
  FILE* p = ::popen(("'" QM_BOARD_PATH "' --config '" + _config + "' admin " + args + " 2>&1").c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (p && std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = p ? ::pclose(p) : -1;
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string Raw(int port, const std::string& bytes, double seconds) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  std::string out;
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    for (size_t sent = 0; sent < bytes.size();) {
      // send may take just a part, hence the loop. MSG_NOSIGNAL turns a connection the server has
      // closed into an error instead of a SIGPIPE that would end the test program; what the server
      // answered before is still read below.
      const ssize_t n = ::send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    // Nothing more comes: the server answers what it has.
    ::shutdown(s, SHUT_WR);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buf[4096];
    while (std::chrono::steady_clock::now() < end) {
      // recv gives up after 100 ms, so the deadline is looked at even when the server is silent.
      // Such a timeout shows as EAGAIN or EWOULDBLOCK and the loop goes on.
      timeval tv{0, 100000};
      ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      const ssize_t n = ::recv(s, buf, sizeof buf, 0);
      if (n == 0) break;
      if (n > 0) out.append(buf, static_cast<size_t>(n));
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
    }
  }
  ::close(s);
  return out;
}

// "HTTP/1.1 400 Bad Request" gives 400.
int StatusOf(const std::string& answer) {
  static const std::regex line("^HTTP/1\\.[01] ([0-9]{3}) ");
  std::smatch m;
  return std::regex_search(answer, m, line) ? std::stoi(m[1]) : 0;
}

// An answer other than 202 is already final and comes back unchanged. When the time runs out the
// last 202 is returned, so the caller must check the status. A server that has gone gives status
// 0, which ends the loop too.
Http BoardServer::Verdict(const std::string& auth, const Http& sent, double seconds) const {
  if (sent.status != 202) return sent;
  const auto j = sent.json();
  if (!j.is_object() || !j.contains("run")) return sent;
  const std::string path = "/v1/runs/" + std::to_string(j["run"].get<long long>());
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  Http h = sent;
  while (h.status == 202 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    h = Get(path, auth);
  }
  return h;
}

Http BoardServer::SendAndWait(const std::string& auth, const std::string& ticket, const std::string& record) const {
  return Verdict(auth, SendRun(auth, ticket, record));
}

// Works in two passes: a record with the rhythm and a limit of 20000 steps is replayed by the
// game, then the steps, distance, diamonds and ending it reports are put into the record. Gives an
// empty string when the replay yields no usable answer.
std::string HonestRecord(int seed, int holdSteps, int releaseSteps) {
  Application::SetAssetsPath(QM_ASSETS_DIR);
  RunRecord r;
  r.gameVersion = QM_VERSION;
  r.data = RunRecord::DataFingerprint();
  r.mode = LevelMode::MainMode;
  r.seed = seed;
  r.steps = 20000;
  // The entries are the steps at which the input changes, by turns a press and a release: 60 and
  // 25 give 0, 60, 85, 145, 170 and so on. The two lengths must not both be 0, or `at` never
  // moves.
  for (uint32_t at = 0; at < r.steps;) {
    r.changes.push_back(at);
    at += static_cast<uint32_t>(r.changes.size() % 2 ? holdSteps : releaseSteps);
  }
  // The game tells how the run really ends.
  char tmpl[] = "/tmp/qm-honest-XXXXXX";
  if (!::mkdtemp(tmpl)) return {};
  const std::string file = std::string(tmpl) + "/run.qmrun";
  std::ofstream(file, std::ios::binary) << r.Encode();
  FILE* p = ::popen(("'" QM_QUILLMERE_PATH "' --headless --replay '" + file + "' 2>/dev/null").c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (p && std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  if (p) ::pclose(p);
  std::error_code ec;
  fs::remove_all(tmpl, ec);
  const size_t at = out.find("replay {");
  if (at == std::string::npos) return {};
  // "replay " is 7 characters long, so the text begins at the brace and runs to the end of that
  // line. Bad JSON gives a value that is no object, not an exception.
  const auto j = nlohmann::json::parse(out.substr(at + 7, out.find('\n', at) - at - 7), nullptr, false);
  if (!j.is_object() || !j.contains("steps")) return {};
  r.steps = j["steps"];
  // Rounded, not cut: 0.29 * 100 is a little under 29 in a double and would become 28.
  r.distanceCm = static_cast<uint32_t>(std::llround(j["distance_m"].get<double>() * 100));
  r.diamonds = j["diamonds"];
  const std::string ended = j["ended"];
  r.end = ended == "Electrocuted" ? RunRecord::End::Electrocuted
          : ended == "Finished"   ? RunRecord::End::Finished
                                  : RunRecord::End::Drowned;
  // Changes from the end of the run onwards go. This needs the real r.steps set above: a run that
  // ends at step 150 keeps 0, 60, 85 and 145.
  std::erase_if(r.changes, [&](uint32_t c) { return c >= r.steps; });
  return r.Encode();
}

// The sum is made in signed numbers, so a negative addCm lowers the claim: 1200 with -50 gives
// 1150. With HonestRecord's default rhythm the flipped input moves from 145 to 154, still before
// the next press at 170. A record that does not decode gives an empty string.
std::string Edited(const std::string& record, int addCm, bool flipAnInput, const std::string& version) {
  std::string why;
  std::optional<RunRecord> r = RunRecord::Decode(record, why);
  if (!r) return {};
  r->distanceCm = static_cast<uint32_t>(static_cast<int>(r->distanceCm) + addCm);
  // The second release comes later: the swing goes otherwise.
  if (flipAnInput && r->changes.size() > 3) r->changes[3] += 9;
  if (!version.empty()) r->gameVersion = version;
  return r->Encode();
}

// The statements run in order and the first failure ends the chain: best_runs is filled from runs,
// and rank_metres from best_runs. rank_metres is emptied first and counted anew, so best runs that
// were there before are counted too. ANALYZE then gives the query planner figures that fit the new
// rows.
bool FillBoard(const std::string& url, int players) {
  const std::string n = std::to_string(players);
  // Player 1 gets 7919 cm and player 4 gets 31676 % 30000 = 1676. 7919 and 30000 share no factor,
  // so a distance in centimetres first repeats at player 30001.
  const std::string cm = "((i * 7919) % 30000)";
  return Exec(url,
              "INSERT INTO players (id, salt, secret_hash, name) SELECT 'fill' || i, '', '', 'Filler ' || i "
              "FROM generate_series(1, " +
                  n + ") i") &&
         Exec(url,
              "INSERT INTO tickets (id, player_id, seed, issued_at, used_at) SELECT 'fill' || i, 'fill' || i, "
              "1, now(), now() FROM generate_series(1, " +
                  n + ") i") &&
         Exec(url,
              "INSERT INTO runs (id, player_id, ticket_id, distance_cm, diamonds, steps, game_version, record, "
              "record_sha, replay_seconds) SELECT nextval('runs_id_seq'), 'fill' || i, 'fill' || i, " +
                  cm + ", 0, 0, '0', '', '', 0 FROM generate_series(1, " + n + ") i") &&
         Exec(url,
              "INSERT INTO best_runs (player_id, run_id, distance_cm, achieved_at) SELECT player_id, id, "
              "distance_cm, submitted_at - (id || ' s')::interval FROM runs WHERE player_id LIKE 'fill%'") &&
         Exec(url, "DELETE FROM rank_metres") &&
         Exec(url, "INSERT INTO rank_metres SELECT distance_cm / 100, count(*) FROM best_runs GROUP BY 1") &&
         Exec(url, "ANALYZE");
}

// True just for statements that return no rows: a SELECT that works has another status and gives
// false. The connection lasts for one call, so a SET or a temporary table does not reach the next.
bool Exec(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  PGresult* r = PQexec(c, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  PQfinish(c);
  return ok;
}

// Gives -1 when the query fails, to tell that from an empty table. `table` is pasted in after
// FROM, so it may carry a WHERE clause.
long long Count(const std::string& url, const std::string& table) {
  PGconn* c = PQconnectdb(url.c_str());
  PGresult* r = PQexec(c, ("SELECT count(*) FROM " + table).c_str());
  const long long n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoll(PQgetvalue(r, 0, 0)) : -1;
  PQclear(r);
  PQfinish(c);
  return n;
}

}  // namespace qm::boardtest
