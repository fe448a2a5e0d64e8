// The board's web page against a real PostgreSQL, the real server (whose
// verifiers replay with the real game) and a real headless Chromium: the
// page lists the ranked run's player, a name with markup shows as text, and
// a run's page draws the run and plays it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "BoardFixture.h"
#include "Chromium.h"
#include "game/records/RunRecord.h"

namespace qm::boardtest {
namespace {

using nlohmann::json;

// Marked so a test can tell whether a name's markup ever ran as a script.
const std::string kMarkupName = "<b>Mal</b><img src=x onerror=\"window.marked=1\">";

// Checks the web page at two levels: first the data and headers over plain HTTP, then what a real
// browser makes of them. Both tests start from the same board, with Ann's run sent and judged
// through the server and a second player with markup in the name inserted straight into the
// database just below her. That order is fixed, because the second player's run is copied from
// Ann's.
class Web : public ::testing::Test {
 protected:
  void SetUp() override {
    Postgres& pg = Postgres::Get();
    ASSERT_TRUE(pg.error().empty()) << pg.error();
    db = pg.NewDatabase();
    ASSERT_FALSE(db.empty());
  }

  // Ann's run, ranked in an outfit; its number.
  long long RankAnnsRun(BoardServer& server) {
    const std::string ann = server.NewPlayer("Ann");
    const auto [ticket, seed] = server.NewTicket(ann);
    const std::string record = HonestRecord(seed, 55, 22);
    // Zero stands for failure here and at the end. A function that returns a value cannot use the
    // ASSERT macros, so callers have to check for a number above 0 before they go on.
    if (record.empty()) return 0;
    const Http h =
        server.Verdict(ann, server.Post("/v1/runs", record, ann, {{"X-Ticket", ticket}, {"X-Outfit", "costume.punk"}},
                                        "application/octet-stream"));
    EXPECT_EQ(h.status, 200) << h.body;
    return h.status == 200 ? h.json()["run"].get<long long>() : 0;
  }

  // A player whose name holds markup, ranked just below `run` (names are
  // checked at sign-up; the page must hold even so).
  void AddMarkupPlayer(long long run) {
    const std::string id(32, 'e'), ticket(32, 'f');
    // Dollar quoting lets the name go in as it stands, quotation marks included. The rows go in
    // from player to ticket to run to best run, as each names one before it.
    ASSERT_TRUE(Exec(db, "INSERT INTO players (id, salt, secret_hash, name) VALUES ('" + id + "', 's', 'h', $$" +
                             kMarkupName + "$$)"));
    ASSERT_TRUE(Exec(db, "INSERT INTO tickets (id, player_id, seed, issued_at, used_at) VALUES ('" + ticket + "', '" +
                             id + "', 1, now(), now())"));
    // Everything that describes the run is copied from the given one, except that the distance is
    // 1 cm less. That places this player second without a replay.
    ASSERT_TRUE(Exec(db,
                     "INSERT INTO runs (player_id, ticket_id, distance_cm, diamonds, steps, game_version, record, "
                     "record_sha, replay_seconds) SELECT '" +
                         id + "', '" + ticket +
                         "', distance_cm - 1, diamonds, steps, game_version, record, record_sha, 0 FROM runs "
                         "WHERE id = " +
                         std::to_string(run)));
    // The board ranks from best_runs, and no verdict fills it for a run inserted by hand, so the
    // row is added here.
    ASSERT_TRUE(Exec(db,
                     "INSERT INTO best_runs (player_id, run_id, distance_cm, achieved_at) SELECT player_id, id, "
                     "distance_cm, submitted_at FROM runs WHERE player_id = '" +
                         id + "'"));
  }

  // Where the note's pictures go, when asked for.
  static void Keep(const std::string& name, const std::string& png) {
    // With the variable unset or empty nothing is written, so an ordinary run of the tests leaves
    // no pictures behind.
    const char* dir = std::getenv("QM_WEB_PICTURES");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary) << png;
  }

  std::string db;
};

// Makes a new client for each request, so nothing carries over from one to the next. The result is
// false when no answer came at all, which is why callers test it before they read a status.
httplib::Result GetWith(const BoardServer& server, const std::string& path, const httplib::Headers& headers = {}) {
  httplib::Client cli("127.0.0.1", server.port());
  cli.set_read_timeout(60, 0);
  return cli.Get(path.c_str(), headers);
}

TEST_F(Web, TheBoardsDataCachesCarriesItsPolicyAndSetsNoCookie) {
  BoardServer server(db);
  const long long run = RankAnnsRun(server);
  ASSERT_GT(run, 0);
  AddMarkupPlayer(run);

  const auto top = GetWith(server, "/v1/web/top");
  ASSERT_TRUE(top);
  ASSERT_EQ(top->status, 200) << top->body;
  const json j = json::parse(top->body);
  // Ann and the inserted player, in that order.
  ASSERT_EQ(j["top"].size(), 2u) << top->body;
  EXPECT_EQ(j["top"][0]["name"], "Ann");
  EXPECT_EQ(j["top"][0]["outfit"], "Punk Rocker") << "the outfit by its name in the catalogue";
  EXPECT_EQ(j["top"][0]["run"], run);
  EXPECT_EQ(j["top"][1]["name"], kMarkupName) << "the data holds the name as it is; the page shows it as text";
  EXPECT_FALSE(j["top"][0].contains("id")) << "a player's sign-in id is never shown";

  // Every answer: the policy, no cookie. The data: an ETag that answers 304.
  const std::vector<std::string> paths = {"/", "/web/board.js", "/v1/web/top", "/runs/1",
                                          "/v1/web/runs/" + std::to_string(run)};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const auto r = GetWith(server, path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    const std::string policy = r->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
    // An inline handler, like the onerror in the inserted name, would be allowed to run if the
    // policy held this word.
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
    EXPECT_FALSE(r->has_header("Set-Cookie"));
    const std::string etag = r->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    // Sending the tag back has to give 304 with an empty body, which spares a returning visitor
    // the download.
    const auto again = GetWith(server, path, {{"If-None-Match", etag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
  }

  // The drawing the replay wrote: one point a step of the ranked run, and the course.
  const auto path = GetWith(server, "/v1/web/runs/" + std::to_string(run) + "/path");
  ASSERT_TRUE(path);
  ASSERT_EQ(path->status, 200);
  // Browsers may keep an immutable answer without asking again, so the drawing of a given run must
  // not change under its address.
  EXPECT_NE(path->get_header_value("Cache-Control").find("immutable"), std::string::npos);
  std::string why;
  const auto drawn = RunPath::Decode(path->body, why);
  ASSERT_TRUE(drawn) << why;
  const json meta = json::parse(GetWith(server, "/v1/web/runs/" + std::to_string(run))->body);
  // One point for each step is what lets the page move through the drawing by step number.
  EXPECT_EQ(drawn->points.size(), meta["steps"].get<size_t>());
  EXPECT_EQ(meta["drawn"], true);
  const auto course = GetWith(server, "/v1/web/runs/" + std::to_string(run) + "/course");
  ASSERT_TRUE(course);
  // Parsed without exceptions: bad JSON gives a value that is not an object, so the check below
  // fails and prints the start of the body.
  const json c = json::parse(course->body, nullptr, false);
  ASSERT_TRUE(c.is_object()) << course->body.substr(0, 200);
  EXPECT_FALSE(c["blocks"].empty());

  // Search: the text as it stands ('%' is no pattern), bounded.
  struct Case {
    std::string query;
    int status;
    size_t found;
  } cases[] = {{"an", 200, 1},  {"AN", 200, 1}, {"%", 200, 0},
               {"<b>", 200, 1}, {"", 400, 0},   {std::string(40, 'a'), 400, 0}};
  // Only Ann's name holds "an", in either case, and only the inserted name holds "<b>". Used as an
  // SQL pattern, "%" would have matched both players instead of none. The empty text and the one
  // of 40 letters are refused with 400.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.query);
    // Characters such as "%" and "<" have to be encoded to reach the search unchanged.
    const auto r = GetWith(server, "/v1/web/players?name=" + httplib::detail::encode_query_param(k.query));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, k.status) << r->body;
    // Only a 200 is expected to hold a list of players, so a refusal's body is not parsed.
    if (k.status == 200) {
      EXPECT_EQ(json::parse(r->body)["players"].size(), k.found) << r->body;
    }
  }
  const json ann =
      json::parse(GetWith(server, "/v1/web/players/" + std::to_string(j["top"][0]["player"].get<long long>()))->body);
  EXPECT_EQ(ann["name"], "Ann");
  EXPECT_EQ(ann["best"]["rank"], 1);
  EXPECT_EQ(ann["runs"].size(), 1u);
  EXPECT_EQ(GetWith(server, "/v1/web/players/999999")->status, 404);
  EXPECT_EQ(GetWith(server, "/v1/web/runs/999999/path")->status, 404);
  // A path that climbs out of the web folder is answered like any unknown one.
  EXPECT_EQ(GetWith(server, "/web/../board.json")->status, 404);
}

// How many pixels of two pictures of one size differ.
size_t Differing(const Picture& a, const Picture& b) {
  size_t n = 0;
  // Stops at the shorter picture and does not count the rest, so the caller has to check first
  // that the sizes match.
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

TEST_F(Web, ABrowserListsTheRunsPlayerShowsMarkupAsTextAndDrawsAndPlaysTheRun) {
  Chromium chrome;
  ASSERT_TRUE(chrome.error().empty()) << chrome.error();
  BoardServer server(db);
  const long long run = RankAnnsRun(server);
  ASSERT_GT(run, 0);
  AddMarkupPlayer(run);

  // The board: Ann's run at the top, the markup name as its own text.
  ASSERT_TRUE(chrome.Open(server.url() + "/", "document.querySelectorAll('#top tbody tr').length === 2"))
      << chrome.error() << "\n"
      << chrome.Eval("document.body.innerText").dump();
  // The rendered text is read, not the HTML. Had the name been taken as markup, its tags would be
  // missing here and the search for the whole name would fail.
  const std::string board = chrome.Eval("document.querySelector('#top').innerText").get<std::string>();
  EXPECT_NE(board.find("Ann"), std::string::npos) << board;
  EXPECT_NE(board.find("Punk Rocker"), std::string::npos) << board;
  EXPECT_NE(board.find(kMarkupName), std::string::npos) << "the markup shows as text: " << board;
  EXPECT_EQ(chrome.Eval("document.querySelectorAll('#top b, #top img, #top script').length"), 0);
  // The name's image has a source that cannot load, and its error handler would set this variable.
  EXPECT_EQ(chrome.Eval("typeof window.marked"), "undefined") << "no player's text ran";
  Keep("51-board-top.png", chrome.Screenshot());

  // A search, and Ann's own page.
  ASSERT_TRUE(chrome.Open(server.url() + "/?q=an", "document.querySelector('#found')")) << chrome.error();
  EXPECT_NE(chrome.Eval("document.querySelector('#found').innerText").get<std::string>().find("Ann"),
            std::string::npos);
  // A click returns nothing, so the comma adds a true that can be compared. If the link were
  // missing, the script would fail before it got there.
  ASSERT_TRUE(chrome.Eval("document.querySelector('#found a.player').click(), true") == true);
  ASSERT_TRUE(chrome.WaitFor("document.querySelector('#best')", 20)) << chrome.Eval("document.body.innerText").dump();
  const std::string player = chrome.Eval("document.querySelector('main').innerText").get<std::string>();
  EXPECT_NE(player.find("Ann"), std::string::npos) << player;
  EXPECT_NE(player.find("#1"), std::string::npos) << player;
  Keep("51-board-player.png", chrome.Screenshot());

  // The run's page draws the run, and plays it.
  const std::string runUrl = server.url() + "/runs/" + std::to_string(run);
  // Data attributes are text; the plus turns the step into a number. Waiting for a step above 0
  // means the run is already playing when the pictures are taken.
  ASSERT_TRUE(chrome.Open(runUrl, "document.querySelector('#run') && +document.querySelector('#run').dataset.step > 0"))
      << chrome.error() << "\n"
      << chrome.Eval("document.body.innerText").dump();
  // The rectangle is relative to the visible part of the window, so the scroll offsets are added
  // to get a place on the page.
  const json box = chrome.Eval(
      "(() => { const r = document.querySelector('#run').getBoundingClientRect(); "
      "return [r.x + scrollX, r.y + scrollY, r.width, r.height]; })()");
  ASSERT_TRUE(box.is_array() && box.size() == 4) << box.dump();
  auto shot = [&] { return chrome.Screenshot(box[0], box[1], box[2], box[3]); };
  const std::string firstPng = shot();
  const Picture first = DecodePng(firstPng);
  // Guards the checks below: with an empty picture, comparing it to a later one would mean
  // nothing.
  ASSERT_GT(first.pixels.size(), 1000u);
  std::set<uint32_t> colours(first.pixels.begin(), first.pixels.end());
  EXPECT_GT(colours.size(), 50u) << "the course, the figure and the water are drawn, not a blank canvas";
  Keep("51-run-start.png", chrome.Screenshot());
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const Picture later = DecodePng(shot());
  ASSERT_EQ(later.pixels.size(), first.pixels.size());
  // More than a fiftieth of the pixels must differ, so over 2000 in a picture of 100000. A few
  // flickering pixels are not enough.
  EXPECT_GT(Differing(first, later), first.pixels.size() / 50) << "three seconds on, the run has moved on";
  Keep("51-run-later.png", chrome.Screenshot());

  // Pause holds the picture; the scrubber goes where it is put; 2× is pressed.
  ASSERT_EQ(chrome.Eval("document.querySelector('#play').click(), document.querySelector('#play').textContent"),
            "PLAY");
  const json held = chrome.Eval("document.querySelector('#run').dataset.step");
  // At 20 ms a step, 800 ms would be about 40 steps, so a run that had not paused would show a
  // different number.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(chrome.Eval("document.querySelector('#run').dataset.step"), held);
  // Setting the value from a script fires no event, so the input event is sent by hand. The step
  // is compared as text because data attributes are text.
  EXPECT_TRUE(
      chrome.WaitFor("(() => { const s = document.querySelector('#scrub'); s.value = 20; "
                     "s.dispatchEvent(new Event('input')); return document.querySelector('#run').dataset.step "
                     "=== '20'; })()",
                     5));
  EXPECT_EQ(chrome.Eval("document.querySelector('#fast').click(), document.querySelector('#fast').getAttribute('aria-"
                        "pressed')"),
            "true");
  EXPECT_EQ(chrome.Eval("document.querySelector('#play').click(), document.querySelector('#play').textContent"),
            "PAUSE");
  // From step 20, passing 40 takes about 0.4 s at normal speed and half that at double, so the 10
  // s leave ample room.
  EXPECT_TRUE(chrome.WaitFor("+document.querySelector('#run').dataset.step > 40", 10)) << "it plays on from there";
  // Further on, where the course has its electrified parts (for the note's picture).
  chrome.Eval(
      "(() => { const s = document.querySelector('#scrub'); s.value = Math.floor(s.max * 0.55); "
      "s.dispatchEvent(new Event('input')); document.querySelector('#play').click(); })()");
  // The script before this moved the scrubber to 55 % of its length and clicked the button of a
  // playing run, which pauses it. The short wait lets the new position be drawn before the picture
  // is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Keep("51-run-further.png", chrome.Screenshot());
}

}  // namespace
}  // namespace qm::boardtest
