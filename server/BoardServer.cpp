/*
 * Answers the game's HTTP requests for a ranking: it creates players, hands out signed tickets,
 * takes run records against them and tells the resulting ranks. A pre-routing step notes the start
 * time and client address in thread-local variables and applies the address limit; an Impl method
 * then does the work and sets the answer, and the logger prints and counts the request. Submit
 * checks a run and puts it in the run_queue table without replaying it; Verdict later reports on
 * it through AnswerQueued, which Submit uses too. Bind must succeed before Serve is called.
 */
#include "server/BoardServer.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>

#include "game/records/RunRecord.h"
#include "server/Address.h"
#include "server/Admin.h"
#include "server/Crypto.h"
#include "server/Database.h"
#include "server/HttpServer.h"
#include "server/Log.h"
#include "server/Queue.h"
#include "server/RateLimit.h"
#include "server/Verifier.h"
#include "server/WebBoard.h"

namespace qm::board {
namespace {

using nlohmann::json;

constexpr double kStepSeconds = 0.02;  // the game's fixed step
constexpr int kTopRows = 10;
constexpr int kNeighbours = 2;
const char* const kTicketUsed = "the ticket was used already: every run that may be ranked needs a new one";

// Whole seconds: the fraction is cut off, which the real-time test in Submit allows for with one
// extra second.
long long UnixNow() { return static_cast<long long>(std::time(nullptr)); }

void Answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& why) { Answer(res, status, json{{"error", why}}); }

// Retry-After counts seconds. Callers pass on what RateLimit::Take left in their retry variable,
// or a fixed figure when the queue is full.
void TooMany(httplib::Response& res, int retryAfter, const std::string& why) {
  res.set_header("Retry-After", std::to_string(retryAfter));
  Refuse(res, 429, why);
}

// "a-z0-9 _-", 3 to 16 characters, starting and ending with a letter or digit.
bool GoodName(const std::string& name) {
  // One character, 1 to 14 more and a last one give the 3 to 16: "ab" fails because the middle
  // needs at least one character. Static, so the expression is compiled once.
  static const std::regex rule("^[A-Za-z0-9][A-Za-z0-9 _-]{1,14}[A-Za-z0-9]$");
  return std::regex_match(name, rule);
}

// Upper case is refused too: "A3" fails where "a3" passes, so an id has one spelling.
bool Hex(const std::string& s, size_t length) {
  if (s.size() != length) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The player is not a field here: it comes from the sign-in and enters through Sign, so the text
// of a ticket does not tell whose it is.
struct Ticket {
  std::string id;
  int seed = 0;
  long long issued = 0;
  std::string signature;
};

// "ID.SEED.ISSUED.SIGNATURE"
std::optional<Ticket> ParseTicket(const std::string& text) {
  // The digit counts are what keeps std::stoll below from throwing: 10 and 12 digits both fit a
  // long long. Widening them to 19 or more would need a check for overflow.
  static const std::regex form("^([0-9a-f]{32})\\.([0-9]{1,10})\\.([0-9]{1,12})\\.([0-9a-f]{64})$");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  Ticket t;
  t.id = m[1];
  const long long seed = std::stoll(m[2]);
  // Ten digits can still pass the largest int: 2147483648 is refused here, and so is 0, before the
  // cast to int.
  if (seed <= 0 || seed > 0x7FFFFFFF) return std::nullopt;
  t.seed = static_cast<int>(seed);
  t.issued = std::stoll(m[3]);
  t.signature = m[4];
  return t;
}

// The route a path is counted under: a fixed few, so that no request can
// grow the metrics.
std::string RouteOf(const std::string& path) {
  static const char* const fixed[] = {"/v1/players", "/v1/tickets", "/v1/runs", "/v1/boards/best_distance",
                                      "/v1/health",  "/metrics"};
  for (const char* f : fixed)
    if (path == f) return f;
  // Numbers are folded into one name: /v1/runs/17 and /v1/runs/18 are both counted as /v1/runs/ID.
  // The match is on the whole path, so the two patterns cannot both fit.
  static const std::regex record(R"(^/v1/runs/\d+/record$)"), run(R"(^/v1/runs/\d+$)");
  if (std::regex_match(path, record)) return "/v1/runs/ID/record";
  if (std::regex_match(path, run)) return "/v1/runs/ID";
  return "other";
}

// Why a record was refused, in a word a dashboard can group by.
std::string RefusalKind(const std::string& why) {
  // These phrases are looked for in the reasons Submit writes, and the first that fits wins: "the
  // run arrived 12 s after its ticket, ..." becomes too_soon. A reason reworded there without its
  // phrase here is counted as "other".
  static const std::pair<const char*, const char*> kinds[] = {{"the replay differs", "differs"},
                                                              {"the game refused", "game_refused"},
                                                              {"cannot be read", "unreadable"},
                                                              {"was made by version", "version"},
                                                              {"only endless runs", "mode"},
                                                              {"another course", "course"},
                                                              {"longer than the board takes", "too_long"},
                                                              {"after its ticket", "too_soon"}};
  for (const auto& [text, kind] : kinds)
    if (why.find(text) != std::string::npos) return kind;
  return "other";
}

// Counters for /metrics, in Prometheus' text format.
struct Metrics {
  // Guards the maps and sums below, since request threads write them at the same time. Each method
  // takes it once for its whole body, so none may call another while holding it.
  std::mutex mutex;
  std::map<std::pair<std::string, int>, long long> requests;  // by route and status
  std::map<std::string, long long> refusals;                  // by kind
  // Sum and count are changed under one lock, so a reader can divide them: 6 seconds over 12
  // records is a mean of 0.5.
  double verifySeconds = 0;
  long long verified = 0;

  void Request(const std::string& path, int status) {
    std::lock_guard lock(mutex);
    ++requests[{RouteOf(path), status}];
  }
  void Refusal(const std::string& why) {
    std::lock_guard lock(mutex);
    ++refusals[RefusalKind(why)];
  }
  void Verified(double seconds) {
    std::lock_guard lock(mutex);
    verifySeconds += seconds;
    ++verified;
  }
  // The queue length and the database errors are handed in because they are not kept here. The
  // lock is held until the text is done, so its counters are of one moment.
  std::string Text(size_t waiting, long long databaseErrors) {
    std::lock_guard lock(mutex);
    std::string out;
    out += "# HELP quillmere_board_requests_total Requests answered, by route and status.\n";
    out += "# TYPE quillmere_board_requests_total counter\n";
    // Label values are put in without escaping. That works because RouteOf and RefusalKind return
    // names from fixed lists, with no quote or line break in them.
    for (const auto& [key, n] : requests)
      out += "quillmere_board_requests_total{route=\"" + key.first + "\",status=\"" + std::to_string(key.second) +
             "\"} " + std::to_string(n) + "\n";
    out += "# HELP quillmere_board_refusals_total Records refused for what they hold, by reason.\n";
    out += "# TYPE quillmere_board_refusals_total counter\n";
    for (const auto& [kind, n] : refusals)
      out += "quillmere_board_refusals_total{reason=\"" + kind + "\"} " + std::to_string(n) + "\n";
    char figure[64];
    out += "# HELP quillmere_board_verify_seconds Time the verifiers took to replay a record.\n";
    out += "# TYPE quillmere_board_verify_seconds summary\n";
    std::snprintf(figure, sizeof figure, "%.6f", verifySeconds);
    out += std::string("quillmere_board_verify_seconds_sum ") + figure + "\n";
    out += "quillmere_board_verify_seconds_count " + std::to_string(verified) + "\n";
    out += "# HELP quillmere_board_verifier_queue Records waiting for a verifier.\n";
    out += "# TYPE quillmere_board_verifier_queue gauge\n";
    out += "quillmere_board_verifier_queue " + std::to_string(waiting) + "\n";
    out += "# HELP quillmere_board_database_errors_total Database statements that failed.\n";
    out += "# TYPE quillmere_board_database_errors_total counter\n";
    out += "quillmere_board_database_errors_total " + std::to_string(databaseErrors) + "\n";
    return out;
  }
};

// Set in the pre-routing step and read by the handler and the logger, which run on the same thread
// for a request. Threads are used again for later requests, so the pre-routing step must set or
// clear all three.
thread_local std::chrono::steady_clock::time_point tRequestStart;
thread_local std::string tPlayer;
// The address the request speaks for (see ClientAddress).
thread_local std::string tAddress;

}  // namespace

struct BoardServer::Impl {
  // Must stay declared before http and the limits: members are built in the order of declaration,
  // and those read config while being built.
  Config config;
  // Held by reference, so the caller's Database has to outlive the server.
  Database& db;
  std::string gameVersion;
  HttpServer http;
  std::unique_ptr<WebBoard> web;
  std::string webError;  // why the page cannot be served
  RateLimit perAddress, newPlayers, runsPerPlayer, ticketsPerPlayer;
  Metrics metrics;

  // The second figure of a limit is its window in seconds, 60 for a minute and 3600 for an hour.
  // The body-limit callback keeps `this`, so the Impl must stay where it is; BoardServer holds it
  // on the heap.
  Impl(Config c, Database& d, std::string version)
      : config(std::move(c)),
        db(d),
        gameVersion(std::move(version)),
        http(HttpLimits(config), [this](const std::string&, const std::string& path) { return BodyLimit(path); }),
        perAddress(config.requestsPerMinutePerAddress, 60),
        newPlayers(config.playersPerHourPerAddress, 3600),
        runsPerPlayer(config.runsPerMinutePerPlayer, 60),
        ticketsPerPlayer(config.ticketsPerMinutePerPlayer, 60) {}

  static HttpServer::Limits HttpLimits(const Config& c) {
    HttpServer::Limits l;
    l.largestBody = static_cast<size_t>(c.maxRecordBytes);
    l.requestSeconds = c.requestSeconds;
    return l;
  }
  // A record on the send route; small JSON everywhere else.
  size_t BodyLimit(const std::string& path) const {
    // The comparison is with the exact path: /v1/runs may carry a whole record, while /v1/tickets
    // or /v1/runs/17 gets 4096 bytes.
    return path == "/v1/runs" ? static_cast<size_t>(config.maxRecordBytes) : size_t{4096};
  }

  std::string Sign(const Ticket& t, const std::string& player) const {
    // The player's id is signed along with the ticket, so the same ticket sent by another player
    // gives another signature. None of the four parts can hold a dot, so two different tickets
    // cannot join into the same text. NewTicket and Submit both come through here and must agree
    // on this form.
    return HmacSha256Hex(config.ticketKey,
                         t.id + "." + player + "." + std::to_string(t.seed) + "." + std::to_string(t.issued));
  }

  // The player a request speaks for, or empty (and the answer made).
  std::string Authenticate(const httplib::Request& req, httplib::Response& res) {
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // "Bearer " holds no colon, so the first one found after that prefix ends the id. With the
    // prefix checked first, the length taken in substr below cannot go under zero.
    const size_t colon = auth.find(':');
    if (auth.rfind(prefix, 0) != 0 || colon == std::string::npos) {
      Refuse(res, 401, "sign in with \"Authorization: Bearer ID:SECRET\"");
      return {};
    }
    const std::string id = auth.substr(prefix.size(), colon - prefix.size()), secret = auth.substr(colon + 1);
    // The form is checked before the database is asked; a malformed id or secret falls through to
    // the same 401 as a wrong one. The session ends with this block, before the caller opens its
    // own.
    if (Hex(id, 32) && Hex(secret, 64)) {
      Database::Session s(db);
      const Rows r = s.Exec("SELECT salt, secret_hash, banned_at IS NOT NULL FROM players WHERE id = $1", {id});
      if (!r.ok) {
        Refuse(res, 503, "the board's database cannot be reached");
        return {};
      }
      // An unknown id and a wrong secret share one answer, so a reply does not tell which ids
      // exist. The ban is looked at after the secret fits, so it is told to the player alone.
      if (!r.empty() && SameSecret(SecretHash(r.at(0, 0), secret), r.at(0, 1))) {
        if (r.at(0, 2) == "t") {
          // Set for a banned player too, so that the log line names who was turned away.
          tPlayer = id;
          Refuse(res, 403, "this player is banned from the board");
          return {};
        }
        tPlayer = id;
        return id;
      }
    }
    Refuse(res, 401, "unknown player or wrong secret");
    return {};
  }

  void NewPlayer(const httplib::Request& req, httplib::Response& res) {
    int retry = 0;
    // Taken before the body is looked at, so malformed attempts count against the address as well.
    if (!newPlayers.Take(LimitKey(tAddress), retry))
      return TooMany(res, retry, "too many new players from one address");
    json body;
    try {
      body = json::parse(req.body);
    } catch (const json::parse_error&) {
      return Refuse(res, 400, "the body must be JSON: {\"name\": ...}");
    }
    // The order matters: the name is looked up in an object that has it, and is known to be a
    // string before the conversion below, which would throw on another type.
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
      return Refuse(res, 400, "the body must be JSON: {\"name\": ...}");
    const std::string name = body["name"];
    if (!GoodName(name))
      return Refuse(
          res, 422,
          "a name is 3 to 16 letters, digits, spaces, '-' or '_', starting and ending with a letter or digit");
    // Sizes are in bytes, two hex digits each: 16 give the 32 digits and 32 the 64 that
    // Authenticate insists on. Change them together.
    const std::string id = RandomHex(16), secret = RandomHex(32), salt = RandomHex(16);
    Database::Session s(db);
    // The insert itself finds out whether the name is free, so of two players asking for it at
    // once one gets it. State 23505 is PostgreSQL's unique violation. The table gets the salted
    // hash; the secret itself is in the answer below and cannot be read back later.
    const Rows r = s.Exec("INSERT INTO players (id, salt, secret_hash, name) VALUES ($1, $2, $3, $4)",
                          {id, salt, SecretHash(salt, secret), name});
    if (!r.ok && r.state == "23505")
      return Refuse(res, 409,
                    "the name " + name + " is taken (names are the same whatever their case); choose another");
    if (!r.ok) return Refuse(res, 503, "the board's database cannot be reached");
    tPlayer = id;
    Answer(res, 201, json{{"id", id}, {"secret", secret}, {"name", name}});
  }

  void NewTicket(const httplib::Request& req, httplib::Response& res) {
    const std::string player = Authenticate(req, res);
    if (player.empty()) return;
    int retry = 0;
    if (!ticketsPerPlayer.Take(player, retry)) return TooMany(res, retry, "too many tickets asked for");
    Ticket t;
    // 16 bytes make the 32 hex digits ParseTicket expects.
    t.id = RandomHex(16);
    t.seed = RandomSeed();
    t.issued = UnixNow();
    t.signature = Sign(t, player);
    Database::Session s(db);
    // The row must be stored before the ticket is handed out: Submit looks it up and refuses a
    // ticket without one, however well signed. It also compares seed and time with this row.
    const Rows r = s.Exec("INSERT INTO tickets (id, player_id, seed, issued_at) VALUES ($1, $2, $3, to_timestamp($4))",
                          {t.id, player, Param(t.seed), Param(t.issued)});
    if (!r.ok) return Refuse(res, 503, "the board's database cannot be reached");
    const std::string text = t.id + "." + std::to_string(t.seed) + "." + std::to_string(t.issued) + "." + t.signature;
    // The lifetime is told in seconds: 24 hours are 86400. Submit tests the same setting against
    // the time of issue.
    Answer(res, 201, json{{"ticket", text}, {"seed", t.seed}, {"expires_in_s", config.ticketHours * 3600}});
  }

  // Keeps a refused record for review, and spends its ticket.
  void KeepAside(const std::string& player, const std::string& address, const std::string& ticket,
                 const std::string& reason, const std::string& record) {
    Database::Session s(db);
    Note("refused a run of player " + player.substr(0, 8) + ": " + Printable(reason));
    metrics.Refusal(reason);
    s.Exec("INSERT INTO refused_runs (player_id, address, reason, record) VALUES ($1, $2, $3, $4)",
           {player, address, reason, Param::Bytes(record)});
    // With used_at set, a second record on this ticket gets the 409 in Submit. A ticket spent
    // before keeps its first time, because the update takes rows where used_at is still null.
    if (!ticket.empty())
      s.Exec("UPDATE tickets SET used_at = now() WHERE id = $1 AND player_id = $2 AND used_at IS NULL",
             {ticket, player});
  }

  long long RankOf(Database::Session& s, long long cm) { return queue::RankOf(s, cm); }

  // The answer for a queued run, whatever has become of it: 202 while it
  // waits, 200 once ranked, 422 when refused, 503 when it could not be
  // verified (sent again, it is queued again). `again`: the answer to a
  // second send of the same run (the first answer was lost).
  void AnswerQueued(Database::Session& s, const Rows& q, bool again, httplib::Response& res) {
    // `q` needs at least one row, with id, state and reason as its first three columns. Nothing
    // past those may be read here: the RETURNING clause in Submit gives just these three.
    const long long id = std::stoll(q.at(0, 0));
    const std::string& state = q.at(0, 1);
    // The reason may be null in the table, so it is read as an optional instead of through at().
    const std::string reason = q.rows[0][2].value_or("");
    json out{{"run", id}, {"state", state}};
    if (again) out["again"] = true;
    if (state == "queued" || state == "verifying") {
      res.set_header("Location", "/v1/runs/" + std::to_string(id));
      res.set_header("Retry-After", "1");
      return Answer(res, 202, out);
    }
    if (state == "ranked") {
      // A ranked run has the same number in runs as in run_queue, so the queue's id finds it.
      const Rows r = s.Exec("SELECT distance_cm, diamonds FROM runs WHERE id = $1", {Param(id)});
      if (!r.ok || r.empty()) return Refuse(res, 503, "the board's database cannot be reached");
      const long long cm = std::stoll(r.at(0, 0));
      // Metres gives text; it is turned into a number so that the JSON holds a number and not a
      // string.
      out["distance_m"] = std::stod(queue::Metres(cm));
      out["diamonds"] = std::stoll(r.at(0, 1));
      // The rank is worked out at each asking and not stored with the verdict, so the same run may
      // be told another rank later.
      out["rank"] = RankOf(s, cm);
      return Answer(res, 200, out);
    }
    // What is left is a refusal, answered with its stored reason, or a state such as "failed",
    // answered as something to try again.
    out["error"] = state == "refused" ? reason : "the run could not be verified now; send it again later";
    Answer(res, state == "refused" ? 422 : 503, out);
  }

  // AnswerQueued and Submit read these by position: 0 id, 1 state, 2 reason, 3 record_sha. The
  // space at the end is needed, as the callers append their WHERE directly.
  static constexpr const char* kQueueColumns = "SELECT id, state, reason, record_sha, player_id FROM run_queue ";

  // Runs the cheap checks first: limit, size, form and signature of the ticket, then its stored
  // row, an earlier send, its age, and last the decoded record. Refusals up to the age test leave
  // the ticket as it was; one for what the record holds spends it through KeepAside.
  void Submit(const httplib::Request& req, httplib::Response& res) {
    const std::string player = Authenticate(req, res);
    if (player.empty()) return;
    int retry = 0;
    if (!runsPerPlayer.Take(player, retry)) return TooMany(res, retry, "too many runs sent");
    const std::string& body = req.body;
    if (body.size() > static_cast<size_t>(config.maxRecordBytes))
      return Refuse(res, 413, "a record is at most " + std::to_string(config.maxRecordBytes) + " bytes");
    const std::optional<Ticket> ticket = ParseTicket(req.get_header_value("X-Ticket"));
    if (!ticket) return Refuse(res, 400, "the run needs its ticket in X-Ticket");
    // The signature is worked out again with the signed-in player, so a ticket issued to somebody
    // else fails here before its row is looked up.
    if (!SameSecret(Sign(*ticket, player), ticket->signature))
      return Refuse(res, 403, "the ticket is not signed by this board or not this player's");
    // The hash tells a repeated send from a different record on the same ticket, without reading
    // the stored record back.
    const std::string sha = Sha256Hex(body);
    const std::string address = tAddress;
    // The outfit worn is the game's word only (it changes nothing in the
    // run); an id of another form is left out, not refused.
    static const std::regex outfitForm("^[A-Za-z0-9][A-Za-z0-9._-]{0,47}$");
    std::string outfit = req.get_header_value("X-Outfit");
    if (!std::regex_match(outfit, outfitForm)) outfit.clear();
    Database::Session s(db);
    // The time is cast to bigint so that it comes back as plain digits, which the comparison below
    // makes as text against std::to_string.
    const Rows t = s.Exec(
        "SELECT seed, used_at IS NOT NULL, extract(epoch FROM issued_at)::bigint FROM tickets "
        "WHERE id = $1 AND player_id = $2",
        {ticket->id, player});
    if (!t.ok) return Refuse(res, 503, "the board's database cannot be reached");
    if (t.empty()) return Refuse(res, 403, "the ticket is not this board's");
    // What the board stored when it issued the ticket holds, whatever the
    // ticket's text says: a signature alone would trust the key alone.
    if (t.at(0, 0) != std::to_string(ticket->seed) || t.at(0, 2) != std::to_string(ticket->issued))
      return Refuse(res, 403, "the ticket's course or time is not the one this board issued");
    // A run already sent on this ticket: the same record is answered with
    // what became of it, another one is refused.
    const Rows sent = s.Exec(std::string(kQueueColumns) + "WHERE ticket_id = $1", {ticket->id});
    if (!sent.ok) return Refuse(res, 503, "the board's database cannot be reached");
    // This has to come before the tests for a used or old ticket. A player whose first answer was
    // lost can then still get the verdict, even when the ticket has been spent or has run out
    // since. A failed run goes on and may be queued again.
    if (!sent.empty() && sent.at(0, 1) != "failed") {
      if (sent.at(0, 3) == sha) return AnswerQueued(s, sent, true, res);
      return Refuse(res, 409, kTicketUsed);
    }
    if (t.at(0, 1) == "t") return Refuse(res, 409, kTicketUsed);
    const long long now = UnixNow();
    // Strictly greater: with 24 hours a ticket still holds at 86400 seconds and is refused at
    // 86401.
    if (now - ticket->issued > static_cast<long long>(config.ticketHours) * 3600)
      return Refuse(res, 403, "the ticket is out of date");

    // The record itself: whole, of this version, a run of the course the
    // ticket gave, and not longer than the board takes.
    std::string why;
    // The first check that fails sets `why`, and an empty `why` afterwards means the record
    // passed. So Decode must leave it empty when it succeeds. `rec` is read only in the branches
    // after the test that it exists. A 3600 second limit allows 180000 steps, at 50 a second. For
    // the real-time test, 3000 steps are 60 seconds of play: with a share of 1, arriving 58
    // seconds after the ticket is refused (59 < 60), and 59 seconds is enough.
    const std::optional<RunRecord> rec = RunRecord::Decode(body, why);
    if (!rec)
      why = "the record cannot be read: " + why;
    else if (rec->gameVersion != gameVersion)
      why = "the record was made by version " + rec->gameVersion + " and this board ranks version " + gameVersion;
    else if (rec->mode != LevelMode::MainMode)
      why = "only endless runs are ranked";
    else if (rec->seed != ticket->seed)
      why = "the run was played on another course than its ticket's";
    else if (rec->steps > static_cast<uint32_t>(config.maxRunSeconds) * 50)
      why = "the run is longer than the board takes (" + std::to_string(config.maxRunSeconds) + " s)";
    else if (static_cast<double>(now - ticket->issued) + 1 < config.realTimeShare * rec->steps * kStepSeconds)
      why = "the run arrived " + std::to_string(now - ticket->issued) + " s after its ticket, but it lasted " +
            std::to_string(static_cast<long long>(rec->steps * kStepSeconds)) + " s of play";
    if (!why.empty()) {
      KeepAside(player, address, ticket->id, why, body);
      return Refuse(res, 422, why);
    }

    // Presses no person makes do not stop a ranking (a replay cannot tell
    // who pressed), but mark the run for review with the figures.
    const std::string review = ReviewFigures(rec->changes, config.reviewOneStepShare);
    if (!review.empty()) Note("marked a run of player " + player.substr(0, 8) + " for review: " + review);
    // Queued for the verifiers; the game asks for the verdict.
    long long waiting = 0, verifying = 0;
    if (!queue::Waiting(s, waiting, verifying)) return Refuse(res, 503, "the board's database cannot be reached");
    // Nothing has been written at this point and the ticket is unspent, so the same run can be
    // sent again. With verifierQueue 0 this refuses whatever gets here.
    if (waiting >= config.verifierQueue) return TooMany(res, 5, "the verifiers are busy; send the run again later");
    // A ticket has one row in the queue. A new ticket inserts it; a failed run is reset in place,
    // keeping its id, with attempts, claim and lease cleared so that it starts afresh. If the row
    // is in another state, the update's WHERE skips it and no row comes back, which the empty test
    // below relies on. The distance is stored as the record's claim, and empty texts become NULL.
    const Rows q = s.Exec(
        "INSERT INTO run_queue (player_id, ticket_id, address, game_version, record, record_sha, claimed_cm, "
        "outfit, pack, review) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (ticket_id) DO UPDATE "
        "SET record = EXCLUDED.record, record_sha = EXCLUDED.record_sha, claimed_cm = EXCLUDED.claimed_cm, address = "
        "EXCLUDED.address, outfit = EXCLUDED.outfit, pack = EXCLUDED.pack, review = EXCLUDED.review, state = "
        "'queued', attempts = 0, reason = "
        "NULL, claim = NULL, lease_until = NULL, queued_at = now() WHERE run_queue.state = 'failed' "
        "RETURNING id, state, reason",
        {player, ticket->id, address, gameVersion, Param::Bytes(body), sha,
         Param(static_cast<long long>(rec->distanceCm)), outfit.empty() ? Param::Null() : Param(outfit),
         rec->backpack.empty() ? Param::Null() : Param(rec->backpack), review.empty() ? Param::Null() : Param(review)});
    if (!q.ok) return Refuse(res, 503, "the run could not be queued now; send it again later");
    // Sent twice at once: the other send queued it.
    if (q.empty()) return Refuse(res, 409, kTicketUsed);
    // Wakes the sessions listening on this channel. It comes after the insert, so that whoever
    // wakes finds the row.
    s.Exec("NOTIFY run_queue");
    AnswerQueued(s, q, false, res);
  }

  // What became of a run sent: its sender asks until there is a verdict.
  void Verdict(const httplib::Request& req, httplib::Response& res) {
    const std::string player = Authenticate(req, res);
    if (player.empty()) return;
    const std::string id = req.matches[1];
    // The route takes digits of any length, but a PostgreSQL bigint ends within 19. Eighteen
    // digits fit whatever they are, so a longer number is answered as unknown instead of failing
    // in the query.
    if (id.size() > 18) return Refuse(res, 404, "no run of yours has that number");
    Database::Session s(db);
    // The player is part of the condition, so somebody else's run gets the same 404 as a number
    // that does not exist.
    const Rows q = s.Exec(std::string(kQueueColumns) + "WHERE id = $1 AND player_id = $2", {id, player});
    if (!q.ok) return Refuse(res, 503, "the board's database cannot be reached");
    if (q.empty()) return Refuse(res, 404, "no run of yours has that number");
    AnswerQueued(s, q, false, res);
  }

  // `r` must come from the column list in Board: player id, name, distance in cm, run id. Without
  // a signed-in player `me` is empty and equals no id, so "you" is false.
  static json Row(const Rows& r, size_t i, long long rank, const std::string& me) {
    return json{{"rank", rank},
                {"name", r.at(i, 1)},
                {"distance_m", std::stod(queue::Metres(std::stoll(r.at(i, 2))))},
                {"run", std::stoll(r.at(i, 3))},
                {"you", r.at(i, 0) == me}};
  }

  void Board(const httplib::Request& req, httplib::Response& res) {
    std::string me;
    // Signing in is optional, but a header that is sent must be right: a wrong one is refused, not
    // treated as a visitor without a name.
    if (req.has_header("Authorization")) {
      me = Authenticate(req, res);
      if (me.empty()) return;
    }
    Database::Session s(db);
    const std::string cols =
        "SELECT b.player_id, p.name, b.distance_cm, b.run_id, b.achieved_at FROM best_runs b "
        "JOIN players p ON p.id = b.player_id ";
    // The board's order is one ascending key, (-distance, achieved, player), on an index of its own.
    const Rows top = s.Exec(cols + "ORDER BY (-b.distance_cm), b.achieved_at, b.player_id LIMIT $1",
                            {Param(static_cast<long long>(kTopRows))});
    if (!top.ok) return Refuse(res, 503, "the board's database cannot be reached");
    json out{{"board", "best_distance"}, {"top", json::array()}, {"you", nullptr}, {"around", json::array()}};
    // Where the board's web page is, on this server.
    if (web) out["page"] = "/";
    // Every row above a top row is in the list: its rank is its place, shared on a tie.
    long long rank = 0;
    for (size_t i = 0; i < top.rows.size(); ++i) {
      // A tie keeps the rank of its first row, and the next distance takes its own place: 900,
      // 900, 700 are ranked 1, 1, 3.
      if (i == 0 || top.at(i, 2) != top.at(i - 1, 2)) rank = static_cast<long long>(i) + 1;
      out["top"].push_back(Row(top, i, rank, me));
    }
    if (!me.empty()) {
      const Rows mine = s.Exec(cols + "WHERE b.player_id = $1", {me});
      // A player without a run, or a failed query, leaves "you" null and "around" empty; the top
      // list is still answered.
      if (mine.ok && !mine.empty()) {
        const std::string d = mine.at(0, 2), t = mine.at(0, 4);
        out["you"] = Row(mine, 0, RankOf(s, std::stoll(d)), me);
        // The row comparison uses the same three keys as the order of the list, so ties in
        // distance are split the same way. Being strict, it leaves out the player's own row. It
        // sorts backwards so that LIMIT keeps the nearest rows instead of the best on the board.
        const Rows above =
            s.Exec(cols +
                       "WHERE ((-b.distance_cm), b.achieved_at, b.player_id) < (-$1::integer, $2::timestamptz, $3) "
                       "ORDER BY (-b.distance_cm) DESC, b.achieved_at DESC, b.player_id DESC LIMIT $4",
                   {d, t, me, Param(static_cast<long long>(kNeighbours))});
        const Rows below =
            s.Exec(cols +
                       "WHERE ((-b.distance_cm), b.achieved_at, b.player_id) > (-$1::integer, $2::timestamptz, $3) "
                       "ORDER BY (-b.distance_cm), b.achieved_at, b.player_id LIMIT $4",
                   {d, t, me, Param(static_cast<long long>(kNeighbours))});
        // The rows above come nearest first, so they are added from the last to the first: for a
        // player in place 5 they arrive as 4, 3 and are listed as 3, 4. Testing before the
        // decrement lets the unsigned index stop at zero, also with no rows.
        if (above.ok)
          for (size_t i = above.rows.size(); i-- > 0;)
            out["around"].push_back(Row(above, i, RankOf(s, std::stoll(above.at(i, 2))), me));
        out["around"].push_back(out["you"]);
        if (below.ok)
          for (size_t i = 0; i < below.rows.size(); ++i)
            out["around"].push_back(Row(below, i, RankOf(s, std::stoll(below.at(i, 2))), me));
      }
    }
    Answer(res, 200, out);
  }

  // Needs no sign-in: whoever knows the number of a ranked run can fetch its record. The 18 digits
  // are the same bound as in Verdict.
  void Record(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    if (id.size() > 18) return Refuse(res, 404, "no ranked run has that number");
    Database::Session s(db);
    const Rows r = s.Exec("SELECT record FROM runs WHERE id = $1", {id}, true);
    if (!r.ok) return Refuse(res, 503, "the board's database cannot be reached");
    if (r.empty()) return Refuse(res, 404, "no ranked run has that number");
    res.status = 200;
    res.set_content(r.at(0, 0), "application/octet-stream");
  }
};

BoardServer::BoardServer(Config config, Database& db, std::string gameVersion)
    : _impl(std::make_unique<Impl>(std::move(config), db, std::move(gameVersion))) {
  // The handlers below keep this reference. It stays good because the Impl is on the heap and does
  // not move, even when its owner's pointer is passed on.
  Impl& m = *_impl;
  httplib::Server& h = m.http;
  const int threads = m.config.httpThreads;
  // The factory is called when the server starts listening, so it holds a copy of the number.
  // httplib takes ownership of the pool it returns.
  h.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  h.set_payload_max_length(static_cast<size_t>(m.config.maxRecordBytes));
  h.set_pre_routing_handler([&m](const httplib::Request& req, httplib::Response& res) {
    // The three variables are set before the first possible refusal, since refused requests are
    // logged as well and a handler before this may have left its player on the thread.
    tRequestStart = std::chrono::steady_clock::now();
    tPlayer.clear();
    tAddress = ClientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"), m.config.trustedProxies);
    // Returning Handled ends the request here without a route. A request refused by HttpServer is
    // not charged to the address limit.
    if (m.http.Refused(req, res)) return httplib::Server::HandlerResponse::Handled;
    int retry = 0;
    if (!m.perAddress.Take(LimitKey(tAddress), retry)) {
      TooMany(res, retry, "too many requests from this address");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // One line a request; never the secret, the ticket or the body.
  // One line a request; never the secret, the ticket or the body. What the
  // request named is escaped: it cannot start a line of its own.
  h.set_logger([&m](const httplib::Request& req, const httplib::Response& res) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tRequestStart).count();
    char figures[64];
    std::snprintf(figures, sizeof figures, " %d %.1fms", res.status, ms);
    const std::string line =
        Stamp() + " " +
        Printable(ClientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"), m.config.trustedProxies)) +
        " " + Printable(req.method) + " " + Printable(req.path) + figures +
        (tPlayer.empty() ? "" : " player=" + tPlayer.substr(0, 8)) + "\n";
    // Counted here and not in the handlers, so that requests refused before routing are counted
    // too.
    m.metrics.Request(req.path, res.status);
    // The whole line goes out in one call, so lines of several threads do not mix; the flush makes
    // it visible at once.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  });
  h.Post("/v1/players", [&m](const httplib::Request& q, httplib::Response& r) { m.NewPlayer(q, r); });
  h.Post("/v1/tickets", [&m](const httplib::Request& q, httplib::Response& r) { m.NewTicket(q, r); });
  h.Post("/v1/runs", [&m](const httplib::Request& q, httplib::Response& r) { m.Submit(q, r); });
  h.Get("/v1/boards/best_distance", [&m](const httplib::Request& q, httplib::Response& r) { m.Board(q, r); });
  // The group in the pattern is what the handler reads as req.matches[1].
  h.Get(R"(/v1/runs/(\d+)/record)", [&m](const httplib::Request& q, httplib::Response& r) { m.Record(q, r); });
  WebBoard::SetSecurityHeaders(h);
  // A page that cannot be loaded does not stop the constructor: the reason is kept in webError and
  // Bind reports it.
  m.web = WebBoard::Load(m.config.web, m.config.catalogue, m.webError);
  if (m.web) m.web->Route(h, m.db);
  h.Get(R"(/v1/runs/(\d+))", [&m](const httplib::Request& q, httplib::Response& r) { m.Verdict(q, r); });
  // Healthy is what the board needs to answer: its database too.
  h.Get("/v1/health", [&m](const httplib::Request&, httplib::Response& r) {
    long long waiting = 0, verifying = 0;
    bool ok = false;
    {
      // The block gives the session up before the answer is made.
      Database::Session s(m.db);
      ok = queue::Waiting(s, waiting, verifying);
    }
    json body{{"ok", ok},
              {"version", m.gameVersion},
              {"waiting", waiting},
              {"verifying", verifying},
              {"database", ok ? "ok" : "the board's database cannot be reached"}};
    if (!ok) Note("health: the database cannot be reached");
    Answer(r, ok ? 200 : 503, body);
  });
  h.Get("/metrics", [&m](const httplib::Request&, httplib::Response& r) {
    long long waiting = 0, verifying = 0;
    {
      Database::Session s(m.db);
      queue::Waiting(s, waiting, verifying);
    }
    r.status = 200;
    r.set_content(m.metrics.Text(static_cast<size_t>(waiting), m.db.errors()), "text/plain; version=0.0.4");
  });
}

// Defined here because std::unique_ptr needs the complete Impl to delete it, and the header merely
// declares it.
BoardServer::~BoardServer() = default;

bool BoardServer::Bind(std::string& error) {
  if (!_impl->web) {
    error = _impl->webError;
    return false;
  }
  const Config& c = _impl->config;
  // With port 0 in the settings this is the free port that was found, which port() then tells.
  _port = _impl->http.Bind(c.host, c.port, error);
  return _port > 0;
}

// Blocks the calling thread until the server stops, so Stop has to come from another one.
void BoardServer::Serve() { _impl->http.listen_after_bind(); }

void BoardServer::Stop() { _impl->http.stop(); }

}  // namespace qm::board
