/*
 * Serves the board's web page and the JSON behind it. Load reads the page's files and the item
 * names into memory once. Route then registers handlers that answer from those maps or from a
 * database session opened for that request. Successful answers pass through Send, which adds the
 * ETag and decides between 200 and 304, while errors pass through Fail. Load must have succeeded
 * before Route, and both the WebBoard and the Database must outlive the server, because the
 * handlers hold references to them.
 */
#include "server/WebBoard.h"

#include <httplib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "server/Crypto.h"
#include "server/Database.h"

namespace qm::board {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Scripts, styles, pictures and fonts from this server only; nothing inline,
// no frames, no forms elsewhere, no plugins.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "font-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// Picks the content type by the name's ending, case-sensitively. Null means the file is not served
// at all, so a new kind of file needs a row here before Load will take it.
const char* TypeOf(const std::string& name) {
  static const std::pair<const char*, const char*> types[] = {{".html", "text/html; charset=utf-8"},
                                                              {".css", "text/css; charset=utf-8"},
                                                              {".js", "text/javascript; charset=utf-8"},
                                                              {".svg", "image/svg+xml"},
                                                              {".png", "image/png"},
                                                              {".ico", "image/x-icon"},
                                                              {".txt", "text/plain; charset=utf-8"},
                                                              {".json", "application/json"}};
  // The name must be longer than the ending: "app.js" has 6 characters against 3, and its last 3
  // match, while a bare ".js" matches nothing.
  for (const auto& [ext, type] : types)
    if (name.size() > std::strlen(ext) && name.compare(name.size() - std::strlen(ext), std::strlen(ext), ext) == 0)
      return type;
  return nullptr;
}

// Reads a whole file into `out`, which stays untouched when the size cannot be learned or is over
// `limit`; a file of exactly `limit` bytes is accepted.
bool ReadFile(const fs::path& path, size_t limit, std::string& out) {
  std::error_code ec;
  // With an error code, a missing path or a directory is reported through `ec` instead of an
  // exception.
  const auto size = fs::file_size(path, ec);
  if (ec || size > limit) return false;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  // An empty file sets the fail bit on `s`, not on `in`, so it still counts as read and gives an
  // empty string.
  return static_cast<bool>(in);
}

// The quotes are part of the tag, as HTTP requires, so Fresh can compare it with the header's text
// as it stands. Equal bodies give equal tags, even across restarts.
std::string EtagOf(const std::string& body) { return "\"" + Sha256Hex(body).substr(0, 32) + "\""; }

// Whether the request already holds this version ("If-None-Match").
bool Fresh(const httplib::Request& req, const std::string& etag) {
  const std::string have = req.get_header_value("If-None-Match");
  if (have.empty()) return false;
  if (have == "*") return true;
  size_t start = 0;
  // Walks the comma-separated list. For W/"a", "b" the comma is at 5, so the second part starts at
  // 6, loses its space and is compared as "b". The last part sets `end` to the size, so `start`
  // passes it and the loop ends.
  while (start <= have.size()) {
    size_t end = have.find(',', start);
    if (end == std::string::npos) end = have.size();
    std::string one = have.substr(start, end - start);
    while (!one.empty() && one.front() == ' ') one.erase(0, 1);
    while (!one.empty() && one.back() == ' ') one.pop_back();
    // A weak mark is dropped before comparing, since If-None-Match asks for the weak comparison.
    if (one.rfind("W/", 0) == 0) one.erase(0, 2);
    if (one == etag) return true;
    start = end + 1;
  }
  return false;
}

// An answer that a browser may keep: `cache` says for how long without
// asking again; asked again, an unchanged one is a bodiless 304.
void Send(const httplib::Request& req, httplib::Response& res, std::string body, const char* type, const char* cache,
          std::string etag = {}) {
  // Hashed before the body is moved into the answer below. The page's files bring a tag made at
  // load, so only database answers are hashed per request.
  if (etag.empty()) etag = EtagOf(body);
  res.set_header("ETag", etag);
  res.set_header("Cache-Control", cache);
  // Both headers are set by now, so a 304 carries them as well as a 200.
  if (Fresh(req, etag)) {
    res.status = 304;
    return;
  }
  res.status = 200;
  res.set_content(std::move(body), type);
}

// The data: a browser asks again each time, and is told "unchanged" cheaply.
void SendJson(const httplib::Request& req, httplib::Response& res, const json& body) {
  Send(req, res, body.dump(), "application/json", "no-cache");
}

// An error is never kept by the browser, so a 503 or 404 does not outlive its cause there.
void Fail(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(json{{"error", why}}.dump(), "application/json");
}

// The database gives numbers as text: "12345" becomes 123.45. Text that is not a number makes
// stoll throw, so a column that can be NULL goes through Cell first.
double Metres(const std::string& cm) { return static_cast<double>(std::stoll(cm)) / 100.0; }

// Null stands for SQL NULL, which differs from an empty string. The pointer looks into `r` and is
// good only while those rows live.
const std::string* Cell(const Rows& r, size_t row, size_t col) {
  const auto& v = r.rows.at(row).at(col);
  return v ? &*v : nullptr;
}

// The single quotes belong to the SQL literal; the double quotes inside make to_char copy T and Z
// as they are.
const char* const kWhen = "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'";

// Gives a time in UTC such as 2024-05-01T09:30:00Z. `column` is pasted into the SQL, so it must be
// a column name written in the code, never text from a request.
std::string When(const std::string& column) { return "to_char(" + column + " AT TIME ZONE 'UTC', " + kWhen + ")"; }

// A number from a path: the route's pattern takes digits only, and this the length.
bool Number(const std::string& text) { return !text.empty() && text.size() <= 18; }

}  // namespace

std::unique_ptr<WebBoard> WebBoard::Load(const std::string& folder, const std::string& catalogue, std::string& error) {
  auto web = std::make_unique<WebBoard>();
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    error = "the web page's folder " + folder + " cannot be read: " + ec.message();
    return nullptr;
  }
  // The same pattern as the /web/ route's, so each file loaded can also be asked for. Names with
  // capitals or a leading dot are passed over without an error.
  static const std::regex goodName("^[a-z0-9][a-z0-9._-]{0,63}$");
  for (const auto& e : it) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file(ec) || !std::regex_match(name, goodName)) continue;
    const char* type = TypeOf(name);
    if (!type) continue;
    // Checked before adding, and only for files of a known type: the 64th is taken, the 65th makes
    // the load fail.
    if (web->_files.size() >= kMaxFiles) {
      error = folder + ": more than " + std::to_string(kMaxFiles) + " files to serve";
      return nullptr;
    }
    File f;
    if (!ReadFile(e.path(), kMaxFileBytes, f.body)) {
      error = e.path().string() + ": cannot be read, or larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
      return nullptr;
    }
    f.type = type;
    f.etag = EtagOf(f.body);
    web->_files.emplace(name, std::move(f));
  }
  // The page handler fetches this entry with at(), which throws on a missing key, so its absence
  // has to stop the load.
  if (!web->_files.count("index.html")) {
    error = folder + ": there is no index.html";
    return nullptr;
  }
  std::string text;
  // The names are optional: a catalogue that is unset, unreadable or over 4 MB leaves the map
  // empty, and ItemName then returns the ids.
  if (!catalogue.empty() && ReadFile(catalogue, 4u << 20, text)) {
    // Parsing without exceptions: broken JSON gives a discarded value, which is not an object, so
    // both kinds are skipped below.
    const json j = json::parse(text, nullptr, false);
    for (const char* kind : {"costumes", "backpacks"}) {
      // The order matters: indexing a const object by a key it lacks is undefined, so contains
      // comes first.
      if (!j.is_object() || !j.contains(kind) || !j[kind].is_array()) continue;
      for (const json& item : j[kind])
        if (item.is_object() && item.contains("Uid") && item["Uid"].is_string() && item.contains("ItemName") &&
            item["ItemName"].is_string())
          web->_itemNames[item["Uid"].get<std::string>()] = item["ItemName"].get<std::string>();
    }
  }
  return web;
}

// An id the catalogue does not know is returned unchanged, so an item always has something to
// show.
std::string WebBoard::ItemName(const std::string& uid) const {
  auto it = _itemNames.find(uid);
  return it == _itemNames.end() ? uid : it->second;
}

// This replaces the server's whole set of default headers, so further ones belong in this list.
// With nosniff the browser keeps to the declared type, which makes TypeOf's table matter for
// scripts and styles.
void WebBoard::SetSecurityHeaders(httplib::Server& http) {
  http.set_default_headers({{"Content-Security-Policy", kPolicy},
                            {"X-Content-Type-Options", "nosniff"},
                            {"Referrer-Policy", "no-referrer"},
                            {"Cross-Origin-Opener-Policy", "same-origin"},
                            {"X-Frame-Options", "DENY"}});
}

// Requests run on several threads; they share the maps without a lock because only Load fills
// them.
void WebBoard::Route(httplib::Server& http, Database& db) const {
  const WebBoard& web = *this;
  auto page = [&web](const httplib::Request& req, httplib::Response& res) {
    const File& f = web._files.at("index.html");
    Send(req, res, f.body, f.type.c_str(), "no-cache", f.etag);
  };
  http.Get("/", page);
  http.Get(R"(/players/(\d+))", page);
  http.Get(R"(/runs/(\d+))", page);
  http.Get(R"(/web/([a-z0-9][a-z0-9._-]{0,63}))", [&web](const httplib::Request& req, httplib::Response& res) {
    auto it = web._files.find(req.matches[1]);
    if (it == web._files.end()) return Fail(res, 404, "no such file");
    Send(req, res, it->second.body, it->second.type.c_str(), "no-cache", it->second.etag);
  });

  // A run as the page lists it.
  auto runRow = [&web](const Rows& r, size_t i, size_t at) {
    // Columns from `at`: run, distance, date, outfit, pack.
    json row{{"run", std::stoll(r.at(i, at))}, {"distance_m", Metres(r.at(i, at + 1))}, {"date", r.at(i, at + 2)}};
    // A run without an outfit or pack shows null, kept apart from an id that merely has no name.
    const std::string* outfit = Cell(r, i, at + 3);
    const std::string* pack = Cell(r, i, at + 4);
    row["outfit"] = outfit ? json(web.ItemName(*outfit)) : json(nullptr);
    row["pack"] = pack ? json(web.ItemName(*pack)) : json(nullptr);
    return row;
  };

  http.Get("/v1/web/top", [&db, runRow](const httplib::Request& req, httplib::Response& res) {
    Database::Session s(db);
    // The distance is selected twice: column 2 is for the ranks, and columns 3 to 7 are the five
    // in a row that runRow expects. Among equal distances the earlier run comes first.
    const Rows top =
        s.Exec("SELECT p.number, p.name, b.distance_cm, b.run_id, b.distance_cm, " + When("b.achieved_at") +
                   ", r.outfit, r.pack FROM best_runs b JOIN players p ON p.id = b.player_id "
                   "JOIN runs r ON r.id = b.run_id "
                   "ORDER BY b.distance_cm DESC, b.achieved_at, b.player_id LIMIT $1",
               {Param(static_cast<long long>(kTopRows))});
    if (!top.ok) return Fail(res, 503, "the board's database cannot be reached");
    json out{{"top", json::array()}};
    // Distances 500, 400, 400, 300 get the ranks 1, 2, 2, 4: a new distance takes its position
    // plus one, an equal one keeps the rank before it.
    long long rank = 0;
    for (size_t i = 0; i < top.rows.size(); ++i) {
      // A tie shares the rank of the first of it.
      if (i == 0 || top.at(i, 2) != top.at(i - 1, 2)) rank = static_cast<long long>(i) + 1;
      json row = runRow(top, i, 3);
      row["rank"] = rank;
      row["player"] = std::stoll(top.at(i, 0));
      row["name"] = top.at(i, 1);
      out["top"].push_back(row);
    }
    SendJson(req, res, out);
  });

  http.Get("/v1/web/players", [&db](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.get_param_value("name");
    if (name.empty() || name.size() > kMaxSearch)
      return Fail(res, 400, "search with ?name= and 1 to " + std::to_string(kMaxSearch) + " characters");
    Database::Session s(db);
    // strpos, not LIKE: the text is matched as it stands, '%' and '_' too.
    const Rows r = s.Exec(
        "SELECT p.number, p.name, b.distance_cm, b.run_id FROM players p LEFT JOIN best_runs b ON b.player_id = p.id "
        "WHERE strpos(lower(p.name), lower($1)) > 0 ORDER BY b.distance_cm DESC NULLS LAST, p.name, p.number "
        "LIMIT $2",
        {name, Param(static_cast<long long>(kFoundPlayers))});
    if (!r.ok) return Fail(res, 503, "the board's database cannot be reached");
    json out{{"players", json::array()}};
    for (size_t i = 0; i < r.rows.size(); ++i) {
      // Players without a best run are found too, through the LEFT JOIN. Their distance and run
      // are NULL together, so this one test guards both fields.
      const std::string* cm = Cell(r, i, 2);
      out["players"].push_back(json{{"player", std::stoll(r.at(i, 0))},
                                    {"name", r.at(i, 1)},
                                    {"best_m", cm ? json(Metres(*cm)) : json(nullptr)},
                                    {"run", cm ? json(std::stoll(r.at(i, 3))) : json(nullptr)}});
    }
    SendJson(req, res, out);
  });

  http.Get(R"(/v1/web/players/(\d+))", [&db, runRow](const httplib::Request& req, httplib::Response& res) {
    const std::string number = req.matches[1];
    // 18 digits at most fit a signed 64-bit integer; a longer number is answered as unknown
    // without asking the database.
    if (!Number(number)) return Fail(res, 404, "no player has that number");
    Database::Session s(db);
    const Rows p =
        s.Exec("SELECT id, number, name, " + When("created_at") + " FROM players WHERE number = $1", {number});
    if (!p.ok) return Fail(res, 503, "the board's database cannot be reached");
    if (p.empty()) return Fail(res, 404, "no player has that number");
    const std::string id = p.at(0, 0);
    json out{{"player", std::stoll(p.at(0, 1))},
             {"name", p.at(0, 2)},
             {"since", p.at(0, 3)},
             {"best", nullptr},
             {"runs", json::array()}};
    // Both queries share these seven columns so that `full` can read either; the best run's query
    // adds the rank after them, as column 7.
    const std::string cols =
        "r.id, r.distance_cm, " + When("r.submitted_at") + ", r.outfit, r.pack, r.diamonds, r.steps ";
    // The rank is one more than the count of strictly longer bests, so ties share it just as in
    // the top list.
    const Rows best = s.Exec("SELECT " + cols +
                                 ", (SELECT count(*) + 1 FROM best_runs o WHERE o.distance_cm > b.distance_cm) "
                                 "FROM best_runs b JOIN runs r ON r.id = b.run_id WHERE b.player_id = $1",
                             {id});
    const Rows recent =
        s.Exec("SELECT " + cols + "FROM runs r WHERE r.player_id = $1 ORDER BY r.submitted_at DESC, r.id DESC LIMIT $2",
               {id, Param(static_cast<long long>(kRecentRuns))});
    if (!best.ok || !recent.ok) return Fail(res, 503, "the board's database cannot be reached");
    auto full = [&](const Rows& r, size_t i) {
      json row = runRow(r, i, 0);
      row["diamonds"] = std::stoll(r.at(i, 5));
      // Steps count 50 to the second: 1500 steps are 30 seconds.
      row["seconds"] = static_cast<double>(std::stoll(r.at(i, 6))) / 50.0;
      return row;
    };
    // Without a best run, "best" stays the null set above.
    if (!best.empty()) {
      out["best"] = full(best, 0);
      out["best"]["rank"] = std::stoll(best.at(0, 7));
    }
    for (size_t i = 0; i < recent.rows.size(); ++i) out["runs"].push_back(full(recent, i));
    SendJson(req, res, out);
  });

  http.Get(R"(/v1/web/runs/(\d+))", [&db, runRow](const httplib::Request& req, httplib::Response& res) {
    const std::string run = req.matches[1];
    if (!Number(run)) return Fail(res, 404, "no ranked run has that number");
    Database::Session s(db);
    // The LEFT JOINs keep a run that has no drawing or is nobody's best; the two IS NOT NULL
    // columns report which, and arrive as the text "t" or "f".
    const Rows r = s.Exec("SELECT r.id, r.distance_cm, " + When("r.submitted_at") +
                              ", r.outfit, r.pack, r.diamonds, r.steps, p.number, p.name, d.run_id IS NOT NULL, "
                              "b.run_id IS NOT NULL FROM runs r JOIN players p ON p.id = r.player_id "
                              "LEFT JOIN run_drawings d ON d.run_id = r.id "
                              "LEFT JOIN best_runs b ON b.run_id = r.id WHERE r.id = $1",
                          {run});
    if (!r.ok) return Fail(res, 503, "the board's database cannot be reached");
    if (r.empty()) return Fail(res, 404, "no ranked run has that number");
    json out = runRow(r, 0, 0);
    out["diamonds"] = std::stoll(r.at(0, 5));
    out["steps"] = std::stoll(r.at(0, 6));
    out["seconds"] = static_cast<double>(std::stoll(r.at(0, 6))) / 50.0;
    out["player"] = std::stoll(r.at(0, 7));
    out["name"] = r.at(0, 8);
    out["drawn"] = r.at(0, 9) == "t";
    out["best"] = r.at(0, 10) == "t";
    SendJson(req, res, out);
  });

  // A ranked run's drawing never changes: kept for a year without asking.
  auto drawing = [&db](const char* column, const char* type) {
    // The handler copies both pointers, as it outlives this call. `column` goes into the SQL text
    // and so must stay a literal, as in the two routes below; the run number is passed as a
    // parameter.
    return [&db, column, type](const httplib::Request& req, httplib::Response& res) {
      const std::string run = req.matches[1];
      if (!Number(run)) return Fail(res, 404, "no ranked run has that number");
      Database::Session s(db);
      const Rows r = s.Exec(std::string("SELECT ") + column + " FROM run_drawings WHERE run_id = $1", {run}, true);
      if (!r.ok) return Fail(res, 503, "the board's database cannot be reached");
      if (r.empty()) return Fail(res, 404, "that run has no drawing (it was ranked before runs were drawn)");
      Send(req, res, r.at(0, 0), type, "public, max-age=31536000, immutable");
    };
  };
  http.Get(R"(/v1/web/runs/(\d+)/path)", drawing("path", "application/octet-stream"));
  http.Get(R"(/v1/web/runs/(\d+)/course)", drawing("course", "application/json"));
}

}  // namespace qm::board
