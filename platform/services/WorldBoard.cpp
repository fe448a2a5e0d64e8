#include "platform/services/WorldBoard.h"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>

#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr size_t kMaxAnswer = 1u << 20;

// An item id, as the catalogue spells them ("costume.scout").
bool GoodOutfit(const std::string& outfit) {
  static const std::regex form("^[A-Za-z0-9][A-Za-z0-9._-]{0,47}$");
  return std::regex_match(outfit, form);
}
constexpr size_t kMaxQueued = 64;  // the queue holds bests, so this is never near
constexpr int64_t kMaxRank = 1000000000000LL;
constexpr double kMaxMetres = 1e7;

// A name as the board shows it: one line of at most 16 printable characters.
std::string ShownName(const std::string& name) {
  std::string out;
  for (const char ch : name) {
    if (out.size() >= 16) break;
    const auto c = static_cast<unsigned char>(ch);
    out += c >= 0x20 && c < 0x7f ? ch : '?';
  }
  return out;
}

// What a queued run's files are called while they are written.
constexpr const char* kPartial = ".tmp";
const std::regex& TicketForm() {
  static const std::regex form("^([0-9a-f]{32})\\.[0-9]+\\.[0-9]+\\.[0-9a-f]{64}$");
  return form;
}

struct Answer {
  int status = 0;  // 0: no answer at all
  std::string body, error;
  nlohmann::json parsed;  // the body when it is JSON, else null
  double retryAfter = 0;
};

// FNV-1a, so that each server gets a player file of its own.
std::string UrlKey(const std::string& url) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : url) h = (h ^ c) * 1099511628211ULL;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

std::string ErrorOf(const Answer& a) {
  if (a.parsed.is_object() && a.parsed.contains("error") && a.parsed["error"].is_string())
    return a.parsed["error"].get<std::string>();
  return a.status ? "the server answered " + std::to_string(a.status) : a.error;
}

// Answers worth sending again: none at all, busy, or the server's fault.
bool Passing(int status) { return status == 0 || status == 408 || status == 429 || status >= 500; }

}  // namespace

struct WorldBoard::Impl {
  Settings s;
  std::string playerFile, outbox, refused;

  mutable std::mutex mutex;
  std::condition_variable wake, idle;
  bool stopping = false;
  // Shared with the game's thread, under the mutex.
  std::optional<Ticket> ticket;
  Clock::time_point ticketAt;
  bool boardAsked = false;
  View view;
  std::deque<int64_t> recordsAsked;
  std::deque<Fetched> fetched;
  size_t queuedCount = 0;
  uint64_t answeredCount = 0;
  bool sendNow = false;
  httplib::Client* inFlight = nullptr;
  // Stepped time: the caller's clock, and whether the worker rests with
  // nothing due (under the mutex; anything that gives it work clears it).
  std::atomic<double> steppedNow{0};
  bool resting = false;

  Clock::time_point Now() const {
    if (!s.steppedTime) return Clock::now();
    return Clock::time_point{} +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(steppedNow.load()));
  }

  // The worker's own.
  std::string id, secret;
  bool nameTaken = false;
  double delay = 0;
  Clock::time_point retryAt{};
  // The run the server queued and the game asks the verdict of, and when next.
  std::optional<std::pair<fs::path, int64_t>> pending;
  Clock::time_point pollAt{};
  std::thread worker;

  // `ticket`: the run's, sent as X-Ticket; `outfit`, as X-Outfit.
  Answer Call(const std::string& method, const std::string& path, const std::string& body, const char* type,
              bool signedIn, const std::string& ticket = {}, const std::string& outfit = {}) {
    Answer a;
    httplib::Client cli(s.url);
    if (!cli.is_valid()) {
      a.error = "the board's address cannot be used: " + s.url;
      return a;
    }
    // Stopping the board cuts a call short rather than waiting it out.
    {
      std::lock_guard lock(mutex);
      if (stopping) return a;
      inFlight = &cli;
    }
    struct Done {
      Impl& m;
      ~Done() {
        {
          std::lock_guard lock(m.mutex);
          m.inFlight = nullptr;
        }
        m.idle.notify_all();
      }
    } done{*this};
    const auto secs = static_cast<time_t>(s.timeoutSeconds);
    const auto usecs = static_cast<time_t>((s.timeoutSeconds - static_cast<double>(secs)) * 1e6);
    cli.set_connection_timeout(secs, usecs);
    cli.set_read_timeout(secs, usecs);
    cli.set_write_timeout(secs, usecs);
    cli.enable_server_certificate_verification(true);
    if (::access("/etc/ssl/certs/ca-certificates.crt", R_OK) == 0)
      cli.set_ca_cert_path("/etc/ssl/certs/ca-certificates.crt");
    httplib::Request req;
    req.method = method;
    req.path = path;
    if (signedIn) req.headers.emplace("Authorization", "Bearer " + id + ":" + secret);
    if (!ticket.empty()) req.headers.emplace("X-Ticket", ticket);
    if (!outfit.empty()) req.headers.emplace("X-Outfit", outfit);
    if (method != "GET") {
      req.body = body;
      req.headers.emplace("Content-Type", type ? type : "application/octet-stream");
    }
    // The answer is read up to the limit and no further: a server that
    // sends more is cut off, not held.
    bool tooLong = false;
    req.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) {
      if (a.body.size() + n > kMaxAnswer) {
        tooLong = true;
        return false;
      }
      a.body.append(data, n);
      return true;
    };
    httplib::Response res;
    httplib::Error err = httplib::Error::Success;
    const bool got = cli.send(req, res, err);
    if (tooLong) {
      a.body.clear();
      a.error = "the board's answer is longer than " + std::to_string(kMaxAnswer / 1024) + " KB";
      return a;
    }
    if (!got) {
      a.body.clear();
      a.error = "the board cannot be reached (" + httplib::to_string(err) + ")";
      return a;
    }
    a.status = res.status;
    if (res.has_header("Retry-After")) a.retryAfter = std::atof(res.get_header_value("Retry-After").c_str());
    a.parsed = json::parse(a.body, nullptr, false);
    if (a.parsed.is_discarded()) a.parsed = nullptr;
    return a;
  }

  // The board's own refusal, with its reason: a 4xx carrying {"error"}. A
  // portal's page, a proxy's redirect or a bare status is not one.
  static bool BoardRefusal(const Answer& a) {
    return a.status >= 400 && a.status < 500 && a.parsed.is_object() && a.parsed.contains("error") &&
           a.parsed["error"].is_string();
  }

  // A 401 from the board itself: it no longer knows the player (a database
  // restored from before the player signed up, say). The old player file is
  // kept aside and the player signs up again.
  bool Unknown(const Answer& a) {
    if (a.status != 401 || !BoardRefusal(a)) return false;
    std::string error;
    const std::string where = Files::MoveAside(playerFile, error);
    EngineLog::Warning("the board does not know the player any more (" + a.parsed["error"].get<std::string>() +
                       "); the old player file is kept as " + (where.empty() ? error : where) +
                       " and the player signs up again");
    id.clear();
    secret.clear();
    {
      std::lock_guard lock(mutex);
      ticket.reset();
    }
    return true;
  }

  void Failed(const Answer& a) {
    delay = std::clamp(delay * 2, s.retryMinSeconds, s.retryMaxSeconds);
    const double wait = std::clamp(std::max(delay, a.retryAfter), s.retryMinSeconds, s.retryMaxSeconds);
    {
      std::lock_guard lock(mutex);
      retryAt = Now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
    }
    idle.notify_all();
  }
  void Reached() {
    delay = 0;
    std::lock_guard lock(mutex);
    retryAt = {};
  }

  bool LoadPlayer() {
    std::string error;
    const auto text = Files::ReadAll(playerFile, 4096, error);
    if (!text) return false;
    try {
      const json j = json::parse(*text);
      const std::string i = j.at("id"), sec = j.at("secret");
      static const std::regex hex32("^[0-9a-f]{32}$"), hex64("^[0-9a-f]{64}$");
      if (!std::regex_match(i, hex32) || !std::regex_match(sec, hex64)) throw std::runtime_error("bad id or secret");
      id = i;
      secret = sec;
      return true;
    } catch (const std::exception& e) {
      const std::string where = Files::MoveAside(playerFile, error);
      EngineLog::Warning("the board's player file " + playerFile + " is damaged (" + e.what() + "); moved to " + where +
                         " and a new player is made");
      return false;
    }
  }

  bool SignUp() {
    std::string name = s.name;
    // A name another player holds gets a tag of four digits.
    if (nameTaken) {
      std::random_device random;
      name = name.substr(0, 11) + "-" + std::to_string(1000 + random() % 9000);
    }
    const Answer a = Call("POST", "/v1/players", json{{"name", name}}.dump(), "application/json", false);
    if (a.status == 409 && BoardRefusal(a)) {
      EngineLog::Info("the board: " + ErrorOf(a) + "; signing up with a tag");
      nameTaken = true;
      Failed(a);
      return false;
    }
    if (a.status != 201) {
      if (!Passing(a.status)) EngineLog::Warning("the board did not sign the player up: " + ErrorOf(a));
      Failed(a);
      return false;
    }
    try {
      const json j = json::parse(a.body);
      id = j.at("id");
      secret = j.at("secret");
    } catch (const json::exception&) {
      Failed(a);
      return false;
    }
    std::string error;
    if (!Files::WriteAtomically(
            playerFile, json{{"server", s.url}, {"id", id}, {"secret", secret}, {"name", name}}.dump(), 0600, error)) {
      EngineLog::Warning("the board's player is not kept: " + error);
      id.clear();
      Failed(a);
      return false;
    }
    Reached();
    return true;
  }

  void FetchTicket() {
    const Answer a = Call("POST", "/v1/tickets", "", "application/json", true);
    if (Unknown(a)) return;
    if (a.status != 201) return Failed(a);
    try {
      const json j = json::parse(a.body);
      Ticket t{j.at("ticket").get<std::string>(), j.at("seed").get<int32_t>()};
      {
        std::lock_guard lock(mutex);
        ticket = t;
        ticketAt = Now();
      }
      Reached();
    } catch (const json::exception&) {
      Failed(a);
    }
  }

  void FetchBoard() {
    const Answer a = Call("GET", "/v1/boards/best_distance", "", nullptr, !id.empty());
    if (!id.empty() && Unknown(a)) return FetchBoard();
    View v;
    if (a.status == 200) {
      try {
        const json& j = a.parsed;
        // What is shown is bounded: whole numbers in their range, a
        // distance a run can have, a name of one short line.
        auto whole = [](const json& e, const char* key, int64_t lo, int64_t hi) {
          const json& v = e.at(key);
          if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi ||
              (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi)))
            throw std::out_of_range(std::string("\"") + key + "\" is not a whole number from " + std::to_string(lo) +
                                    " to " + std::to_string(hi));
          return v.get<int64_t>();
        };
        auto entry = [&](const json& e) {
          Entry x;
          x.rank = whole(e, "rank", 1, kMaxRank);
          x.name = ShownName(e.at("name").get<std::string>());
          const double m = e.at("distance_m").get<double>();
          if (!std::isfinite(m) || m < 0 || m > kMaxMetres)
            throw std::out_of_range("\"distance_m\" is not a distance from 0 to " + std::to_string(kMaxMetres));
          x.metres = m;
          x.run = whole(e, "run", 0, INT64_MAX);
          x.you = e.at("you").get<bool>();
          return x;
        };
        for (const json& e : j.at("top")) v.top.push_back(entry(e));
        if (!j.at("you").is_null()) v.you = entry(j.at("you"));
        // A page on this server: a path of plain characters, never another host.
        static const std::regex pageForm("^/[A-Za-z0-9/_.-]{0,200}$");
        if (j.contains("page") && j["page"].is_string()) {
          const std::string page = j["page"];
          if (std::regex_match(page, pageForm) && page.rfind("//", 0) != 0) {
            std::string base = s.url;
            while (!base.empty() && base.back() == '/') base.pop_back();
            v.page = base + page;
          }
        }
        v.online = true;
      } catch (const std::exception& e) {
        v.error = std::string("the board's answer cannot be read: ") + e.what();
      }
    } else {
      v.error = ErrorOf(a);
    }
    std::lock_guard lock(mutex);
    v.serial = view.serial + 1;
    view = std::move(v);
  }

  void FetchRecord(int64_t run) {
    const Answer a = Call("GET", "/v1/runs/" + std::to_string(run) + "/record", "", nullptr, false);
    Fetched f;
    f.run = run;
    if (a.status == 200)
      f.record = a.body;
    else
      f.error = ErrorOf(a);
    std::lock_guard lock(mutex);
    fetched.push_back(std::move(f));
  }

  // What a stop while a run was being queued left: finished when its ticket
  // and record were both on the disk, removed otherwise; each said on the log.
  void SweepOutbox() {
    std::error_code ec;
    std::vector<std::string> bases;
    for (const auto& e : fs::directory_iterator(outbox, ec)) {
      std::string name = e.path().filename().string();
      if (name.size() > 4 && name.compare(name.size() - 4, 4, kPartial) == 0) name.resize(name.size() - 4);
      for (const char* ext : {".qmrun", ".ticket", ".outfit"})
        if (name.size() > std::strlen(ext) && name.compare(name.size() - std::strlen(ext), std::string::npos, ext) == 0)
          bases.push_back(outbox + "/" + name.substr(0, name.size() - std::strlen(ext)));
    }
    std::sort(bases.begin(), bases.end());
    bases.erase(std::unique(bases.begin(), bases.end()), bases.end());
    auto there = [&](const std::string& p) { return fs::is_regular_file(fs::symlink_status(p, ec)); };
    for (const std::string& base : bases) {
      const std::string record = base + ".qmrun", ticket = base + ".ticket";
      const std::string name = fs::path(base).filename().string();
      if (there(record) && there(ticket)) {
        for (const std::string& left : {record + kPartial, ticket + kPartial, base + ".outfit" + kPartial})
          fs::remove(left, ec);
        continue;
      }
      std::string error;
      bool ticketWhole = there(ticket);
      if (!ticketWhole && there(ticket + kPartial)) {
        // Written whole and synced before the stop when it reads as a ticket.
        const auto text = Files::ReadAll(ticket + kPartial, 1024, error);
        ticketWhole = text && std::regex_match(*text, TicketForm()) &&
                      std::rename((ticket + kPartial).c_str(), ticket.c_str()) == 0;
      }
      // The record was synced before its ticket was written.
      if (ticketWhole && !there(record) && there(record + kPartial) &&
          std::rename((record + kPartial).c_str(), record.c_str()) == 0) {
        fs::remove(base + ".outfit" + kPartial, ec);  // the run goes without it
        EngineLog::Info("the board's run " + name + ", cut short by a stop as it was queued, is queued again");
        continue;
      }
      if (there(record) && !ticketWhole) {
        EngineLog::Warning("the board's queued run " + name + " has no ticket; it cannot be sent and is removed");
        fs::remove(record, ec);
      }
      for (const std::string& left :
           {ticket, ticket + kPartial, record + kPartial, base + ".outfit", base + ".outfit" + kPartial})
        if (fs::remove(left, ec))
          EngineLog::Warning("the board's outbox held " + fs::path(left).filename().string() +
                             ", left by a stop before its run was queued; it is removed");
    }
  }

  std::vector<fs::path> Queued() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(outbox, ec))
      if (e.path().extension() == ".qmrun") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  void Refuse(const fs::path& run, const std::string& why) {
    std::string error;
    std::error_code ec;
    fs::create_directories(refused, ec);
    fs::permissions(refused, fs::perms::owner_all, ec);
    const fs::path to = fs::path(refused) / run.filename();
    fs::rename(run, to, ec);
    fs::path ticketFile = run;
    ticketFile.replace_extension(".ticket");
    fs::remove(ticketFile, ec);
    ticketFile.replace_extension(".outfit");
    fs::remove(ticketFile, ec);
    Files::WriteAtomically(to.string() + ".why", why + "\n", 0600, error);
    EngineLog::Warning("the board refused the run " + run.filename().string() + ": " + why + " (kept in " + refused +
                       ")");
  }

  void SendOne(const fs::path& run) {
    std::string error;
    fs::path ticketFile = run;
    ticketFile.replace_extension(".ticket");
    const auto record = Files::ReadAll(run.string(), 1u << 20, error);
    const auto ticketText = Files::ReadAll(ticketFile.string(), 1024, error);
    if (!record || !ticketText) {
      Refuse(run, "the queued run or its ticket cannot be read: " + error);
      std::lock_guard lock(mutex);
      queuedCount = Queued().size();
      return;
    }
    fs::path outfitFile = run;
    outfitFile.replace_extension(".outfit");
    std::string outfitError;
    const auto outfit = Files::ReadAll(outfitFile.string(), 64, outfitError);
    const Answer a = Call("POST", "/v1/runs", *record, "application/octet-stream", true, *ticketText,
                          outfit && GoodOutfit(*outfit) ? *outfit : std::string());
    if (Unknown(a)) return;
    if (a.status == 202 && Accepted(run, a)) return;
    Settle(run, a);
  }

  // A send the server queued: its verdict is asked for until it comes.
  bool Accepted(const fs::path& run, const Answer& a) {
    if (!a.parsed.is_object() || !a.parsed.contains("run") || !a.parsed["run"].is_number_integer()) return false;
    pending = std::pair{run, a.parsed["run"].get<int64_t>()};
    Reached();
    PollLater(a.retryAfter > 0 ? a.retryAfter : 0.5);
    return true;
  }

  void PollLater(double seconds) {
    std::lock_guard lock(mutex);
    pollAt = Now() +
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::clamp(seconds, 0.2, 5.0)));
  }

  void Poll() {
    const auto [run, number] = *pending;
    const Answer a = Call("GET", "/v1/runs/" + std::to_string(number), "", nullptr, true);
    if (a.status == 202) return PollLater(a.retryAfter > 0 ? a.retryAfter : 1);
    pending.reset();
    if (Unknown(a)) return;
    // The board lost the run (restored from a backup, say): it is sent again.
    if (a.status == 404) return;
    Settle(run, a);
  }

  // A send's end, or not yet: the verdict of the board, or a wait and a send again.
  void Settle(const fs::path& run, const Answer& a) {
    fs::path ticketFile = run, outfitFile = run;
    ticketFile.replace_extension(".ticket");
    outfitFile.replace_extension(".outfit");
    // Only the board's own answer ends a queued run: its ranking, with the
    // run's number, or its refusal, with the reason. Anything else (a
    // redirect, a portal's page, a proxy's error) is sent again later.
    const bool ranked = (a.status == 200 || a.status == 201) && a.parsed.is_object() && a.parsed.contains("run") &&
                        a.parsed["run"].is_number_integer();
    if (!ranked && (Passing(a.status) || !BoardRefusal(a))) {
      if (!Passing(a.status))
        EngineLog::Warning("the board's address gave an answer that is not the board's (" + std::to_string(a.status) +
                           "); the run is sent again later");
      return Failed(a);
    }
    Reached();
    // Answered: the outfit is not sent again, whatever the answer.
    std::error_code ec;
    fs::remove(outfitFile, ec);
    if (ranked) {
      fs::remove(ticketFile, ec);
      fs::remove(run, ec);
      EngineLog::Info("the board ranked the run " + run.filename().string() + ": " + a.parsed.dump());
    } else {
      Refuse(run, ErrorOf(a));
    }
    {
      std::lock_guard lock(mutex);
      ++answeredCount;
      queuedCount = Queued().size();
    }
    idle.notify_all();
  }

  // No ticket is ready, or the one ready is old (they hold a day). Under the mutex.
  bool TicketDue() const { return !ticket || Now() - ticketAt > std::chrono::hours(12); }

  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      const bool waiting = Now() < retryAt;
      const bool ticketDue = TicketDue();
      const bool pollDue = pending && Now() >= pollAt;
      const bool work = boardAsked || !recordsAsked.empty() || sendNow || pollDue ||
                        (!waiting && (id.empty() || ticketDue || (queuedCount > 0 && !pending)));
      // A stop asked while the worker was out on a call is seen here, before it would wait.
      if (stopping) return;
      if (!work) {
        resting = true;
        idle.notify_all();
        Clock::time_point until = retryAt;
        if (pending && (until == Clock::time_point{} || pollAt < until)) until = pollAt;
        if (s.steppedTime || until == Clock::time_point{})
          wake.wait(lock);
        else
          wake.wait_until(lock, until);
        // Stepped time moves only with Settle: what is due is worked out again.
        if (s.steppedTime) continue;
      }
      if (stopping) return;
      resting = false;
      const bool board = std::exchange(boardAsked, false);
      const bool now = std::exchange(sendNow, false);
      std::optional<int64_t> record;
      if (!recordsAsked.empty()) {
        record = recordsAsked.front();
        recordsAsked.pop_front();
      }
      const bool due = now || Now() >= retryAt;
      const bool needTicket = TicketDue();
      lock.unlock();
      // Asked for by the player: tried now, whatever the wait.
      if (record) FetchRecord(*record);
      if (id.empty() && !LoadPlayer() && due) SignUp();
      if (board) FetchBoard();
      if (!id.empty() && Now() >= retryAt) {
        if (needTicket) FetchTicket();
        if (pending) {
          if (Now() >= pollAt) Poll();
          lock.lock();
          continue;
        }
        const auto q = Queued();
        if (!q.empty() && Now() >= retryAt) SendOne(q.front());
        lock.lock();
        // Runs taken out of the folder by hand are not waited for.
        if (q.empty()) queuedCount = 0;
        continue;
      }
      lock.lock();
    }
  }
};

WorldBoard::WorldBoard(Settings settings) : _impl(std::make_unique<Impl>()), _settings(std::move(settings)) {
  Impl& m = *_impl;
  m.s = _settings;
  m.playerFile = m.s.folder + "/player-" + UrlKey(m.s.url) + ".json";
  m.outbox = m.s.folder + "/outbox";
  m.refused = m.s.folder + "/refused";
  std::string error;
  if (!Files::MakePrivateFolder(m.s.folder, error) || !Files::MakePrivateFolder(m.outbox, error))
    EngineLog::Warning("the board's folder cannot be used: " + error);
  m.SweepOutbox();
  m.queuedCount = m.Queued().size();
  if (inTheClear())
    EngineLog::Warning("the world board " + m.s.url +
                       " is spoken to over plain http: the player's secret and runs cross the network unencrypted; "
                       "use https:// for a board on another machine");
  m.worker = std::thread([&m] { m.Work(); });
}

WorldBoard::~WorldBoard() {
  {
    std::unique_lock lock(_impl->mutex);
    // A queued run gets a moment to be sent (a run that ended as the game
    // quits), unless the server was not reached; then a call under way is
    // cut short. What is not sent waits in the folder for the next start.
    Impl& m = *_impl;
    m.idle.wait_for(lock, std::chrono::milliseconds(1500),
                    [&m] { return !m.inFlight && (m.queuedCount == 0 || m.Now() < m.retryAt); });
    m.stopping = true;
    if (m.inFlight) m.inFlight->stop();
  }
  _impl->wake.notify_all();
  _impl->worker.join();
}

bool WorldBoard::ValidUrl(const std::string& url, std::string& error) {
  static const std::regex form("^https?://[A-Za-z0-9.-]+(:([0-9]{1,5}))?/?$");
  std::smatch m;
  if (url.size() > 512 || !std::regex_match(url, m, form)) {
    error = "a board's address is http://HOST[:PORT] or https://HOST[:PORT], not " + url.substr(0, 80);
    return false;
  }
  if (m[2].matched) {
    const long port = std::stol(m[2].str());
    if (port < 1 || port > 65535) {
      error = "a board's port is 1 to 65535, not " + m[2].str();
      return false;
    }
  }
  return true;
}

bool WorldBoard::inTheClear() const {
  static const std::regex loopback("^http://(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+)(:[0-9]+)?/?$");
  return _settings.url.rfind("http://", 0) == 0 && !std::regex_match(_settings.url, loopback);
}

std::optional<WorldBoard::Ticket> WorldBoard::TakeTicket() {
  std::optional<Ticket> t;
  {
    std::lock_guard lock(_impl->mutex);
    t = std::exchange(_impl->ticket, std::nullopt);
    if (t) _impl->resting = false;
  }
  // The next one is asked for at once.
  if (t) _impl->wake.notify_one();
  return t;
}

bool WorldBoard::Queue(const Ticket& ticket, const std::string& record, std::string& error, const std::string& outfit) {
  std::smatch m;
  if (!std::regex_match(ticket.text, m, TicketForm())) {
    error = "the ticket is not one the board signed";
    return false;
  }
  if (queued() >= kMaxQueued) {
    error = "the board's queue is full";
    return false;
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  char stamp[24];
  std::snprintf(stamp, sizeof stamp, "%013lld", static_cast<long long>(ms));
  const std::string base = _impl->outbox + "/" + stamp + "-" + m[1].str();
  // One order that a stop at any point leaves whole or undone: the record
  // and the ticket on the disk under passing names, the ticket renamed, and
  // the record renamed last, which queues the run. A stop after the ticket's
  // sync is finished at the next start (SweepOutbox).
  const std::string record_tmp = base + ".qmrun" + kPartial;
  const std::string ticket_tmp = base + ".ticket" + kPartial;
  auto undo = [&] {
    ::unlink(record_tmp.c_str());
    ::unlink(ticket_tmp.c_str());
    ::unlink((base + ".ticket").c_str());
    ::unlink((base + ".outfit").c_str());
  };
  if (!Files::WriteSynced(record_tmp, record, 0600, error) ||
      !Files::WriteSynced(ticket_tmp, ticket.text, 0600, error)) {
    undo();
    return false;
  }
  // The outfit worn is a detail of the send: a stop before it is written sends the run without it.
  if (std::rename(ticket_tmp.c_str(), (base + ".ticket").c_str()) != 0 ||
      (GoodOutfit(outfit) && !Files::WriteAtomically(base + ".outfit", outfit, 0600, error)) ||
      std::rename(record_tmp.c_str(), (base + ".qmrun").c_str()) != 0) {
    error = base + ".qmrun: cannot be queued (" + std::strerror(errno) + ")";
    undo();
    return false;
  }
  {
    std::lock_guard lock(_impl->mutex);
    ++_impl->queuedCount;
    _impl->sendNow = true;
    _impl->resting = false;
  }
  _impl->wake.notify_one();
  return true;
}

std::vector<std::string> WorldBoard::QueuedRecords() const {
  std::vector<std::string> out;
  for (const fs::path& p : _impl->Queued()) {
    std::string error;
    if (auto text = Files::ReadAll(p.string(), 1u << 20, error)) out.push_back(std::move(*text));
  }
  return out;
}

size_t WorldBoard::queued() const {
  std::lock_guard lock(_impl->mutex);
  return _impl->queuedCount;
}

uint64_t WorldBoard::answered() const {
  std::lock_guard lock(_impl->mutex);
  return _impl->answeredCount;
}

void WorldBoard::RequestBoard() {
  {
    std::lock_guard lock(_impl->mutex);
    _impl->boardAsked = true;
    _impl->resting = false;
  }
  _impl->wake.notify_one();
}

uint64_t WorldBoard::boardSerial() const {
  std::lock_guard lock(_impl->mutex);
  return _impl->view.serial;
}

WorldBoard::View WorldBoard::board() const {
  std::lock_guard lock(_impl->mutex);
  return _impl->view;
}

void WorldBoard::RequestRecord(int64_t run) {
  {
    std::lock_guard lock(_impl->mutex);
    _impl->recordsAsked.push_back(run);
    _impl->resting = false;
  }
  _impl->wake.notify_one();
}

std::optional<WorldBoard::Fetched> WorldBoard::TakeFetched() {
  std::lock_guard lock(_impl->mutex);
  if (_impl->fetched.empty()) return std::nullopt;
  Fetched f = std::move(_impl->fetched.front());
  _impl->fetched.pop_front();
  return f;
}

void WorldBoard::Settle(double now) {
  Impl& m = *_impl;
  if (!m.s.steppedTime) return;
  std::unique_lock lock(m.mutex);
  if (now > m.steppedNow.load()) {
    m.steppedNow = now;
    m.resting = false;
  }
  m.wake.notify_one();
  m.idle.wait(lock, [&m] { return m.resting || m.stopping; });
}

}  // namespace qm
