// The game's side of the world board: its queue against a server that goes
// away and comes back, and the game itself ranking a run and showing the
// board.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <httplib.h>

#include "BoardFixture.h"
#include "platform/services/WorldBoard.h"

namespace qm::boardtest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class BoardClient : public ::testing::Test {
 protected:
  void SetUp() override {
    Postgres& pg = Postgres::Get();
    ASSERT_TRUE(pg.error().empty()) << pg.error();
    db = pg.NewDatabase();
    char tmpl[] = "/tmp/qm-client-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  template <class F>
  static bool Within(double seconds, F done, int pollMs = 50) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return done();
  }
  // The game headless; its output.
  std::string Game(const std::string& args, const std::string& env = {}) {
    const std::string cmd = env + " '" QM_QUILLMERE_PATH "' --headless --data-dir '" + dir + "/game' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (p && std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    if (p) ::pclose(p);
    return out;
  }
  std::string db, dir;
};

TEST_F(BoardClient, ARunQueuedOfflineIsDeliveredOnceWhenTheServerIsBack) {
  BoardServer server(db);
  const WorldBoard::Settings settings{server.url(), dir + "/board", "Queued", 2.0, 0.1, 0.5};
  std::string record;
  {
    WorldBoard board(settings);
    std::optional<WorldBoard::Ticket> ticket;
    ASSERT_TRUE(Within(60, [&] { return (ticket = board.TakeTicket()).has_value(); })) << server.ReadLog();
    record = HonestRecord(ticket->seed);
    ASSERT_FALSE(record.empty());
    server.Stop();
    std::string error;
    ASSERT_TRUE(board.Queue(*ticket, record, error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(board.queued(), 1u);
    EXPECT_EQ(board.answered(), 0u);
    // A board asked for offline says so.
    board.RequestBoard();
    ASSERT_TRUE(Within(10, [&] { return board.board().serial > 0; }));
    EXPECT_FALSE(board.board().online);
    EXPECT_NE(board.board().error.find("cannot be reached"), std::string::npos) << board.board().error;
  }
  // The game was closed offline: the run waits in the data folder.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir + "/board/outbox")) files += e.path().extension() == ".qmrun";
  EXPECT_EQ(files, 1u);

  ASSERT_TRUE(server.Start()) << server.ReadLog();
  {
    WorldBoard board(settings);
    ASSERT_TRUE(Within(120, [&] { return board.answered() == 1; })) << server.ReadLog();
    EXPECT_EQ(board.queued(), 0u);
    board.RequestBoard();
    ASSERT_TRUE(Within(10, [&] { return board.board().online; }));
    ASSERT_EQ(board.board().top.size(), 1u);
    EXPECT_EQ(board.board().top[0].name, "Queued");
    EXPECT_TRUE(board.board().top[0].you);
  }
  EXPECT_EQ(Count(db, "runs"), 1);
  // The player's secret is kept private.
  for (const auto& e : fs::directory_iterator(dir + "/board"))
    if (e.path().filename().string().rfind("player-", 0) == 0) {
      EXPECT_EQ(fs::status(e.path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(BoardClient, OnSteppedTimeEveryAnswerDueIsInWhenSettleReturns) {
  BoardServer server(db);
  // A long timeout: the replay behind the send may take seconds on a loaded
  // machine, and a call that timed out would be tried again after Settle.
  WorldBoard::Settings settings{server.url(), dir + "/board", "Stepped", 120.0, 0.1, 0.5};
  settings.steppedTime = true;
  WorldBoard board(settings);
  // The first frame's end: signed up, a ticket ready.
  board.Settle(0.02);
  const std::optional<WorldBoard::Ticket> ticket = board.TakeTicket();
  ASSERT_TRUE(ticket.has_value()) << server.ReadLog();
  board.Settle(0.04);
  EXPECT_TRUE(board.TakeTicket().has_value()) << "the next ticket is asked for at once";
  board.RequestBoard();
  board.Settle(0.06);
  EXPECT_EQ(board.boardSerial(), 1u);
  EXPECT_TRUE(board.board().online);

  std::string error;
  const std::string record = HonestRecord(ticket->seed);
  ASSERT_FALSE(record.empty());
  server.Stop();
  ASSERT_TRUE(board.Queue(*ticket, record, error)) << error;
  board.Settle(0.08);
  EXPECT_EQ(board.queued(), 1u);
  EXPECT_EQ(board.answered(), 0u);
  // Offline, the send waits on the caller's clock: the server back, nothing
  // is sent until that clock has passed the wait.
  ASSERT_TRUE(server.Start()) << server.ReadLog();
  board.Settle(0.09);
  EXPECT_EQ(board.answered(), 0u);
  board.Settle(5.0);
  // The server queued it: the verdict is asked for on the caller's clock
  // (a second of it apart) until the verifier has given it.
  double now = 5.0;
  for (int i = 0; i < 1200 && board.answered() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    board.Settle(now += 1.0);
  }
  EXPECT_EQ(board.answered(), 1u) << server.ReadLog();
  EXPECT_EQ(board.queued(), 0u);
}

TEST_F(BoardClient, TheGameRanksItsNewBestAndShowsTheWorldBoard) {
  BoardServer server(db);
  const std::string board = " --board " + server.url();
  // A steady rhythm ends its run on any course (the ticket's is random).
  const std::string out =
      Game("--autoplay --seconds 300 --seed 5" + board, "QM_AUTOPLAY_RUNS=1 QM_AUTOPLAY_RHYTHM=0.9,0.45");
  const size_t at = out.rfind("summary {");
  ASSERT_NE(at, std::string::npos) << out;
  const json summary = json::parse(out.substr(at + 8, out.find('\n', at) - at - 8));
  ASSERT_EQ(summary["runs"].size(), 1u) << out;
  const double metres = summary["runs"][0]["distance_m"];

  // The server finishes what it was sent even if the game has quit meanwhile.
  json top;
  ASSERT_TRUE(Within(
      120,
      [&] {
        top = server.Get("/v1/boards/best_distance").json()["top"];
        return top.is_array() && top.size() == 1;
      },
      500))
      << server.ReadLog() << out;
  EXPECT_NEAR(top[0]["distance_m"].get<double>(), metres, 0.051);

  // The next start sends whatever is left, and RANKS shows the world's board.
  // The outfit worn went with the run, for the board's page.
  const json web = server.Get("/v1/web/top").json();
  ASSERT_TRUE(web.is_object() && web["top"].size() == 1u) << web.dump();
  EXPECT_EQ(web["top"][0]["outfit"], "Scout") << "the outfit by its name";

  // The next start sends whatever is left, and RANKS shows the world's
  // board, with SEE ON THE WEB opening its page (headless: logged).
  std::ofstream(dir + "/ranks.txt") << "0.5 tap LeaderboardButton\n3 tap LeaderboardWebButton\n";
  // (With QM_WEB_PICTURES set, a picture of the panel for the notes.)
  const char* pictures = std::getenv("QM_WEB_PICTURES");
  const std::string shot =
      pictures && *pictures ? " --screenshot '" + std::string(pictures) + "/51-ranks-see-on-the-web.png@3.5'" : "";
  const std::string shown = Game("--seconds 4 --input '" + dir + "/ranks.txt'" + board + shot);
  EXPECT_NE(shown.find("world board: 1 top rows, the player ranked 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Open link (headless, not opened): " + server.url() + "/"), std::string::npos) << shown;
  EXPECT_EQ(Count(db, "runs"), 1);
  size_t left = 0;
  for (const auto& e : fs::directory_iterator(dir + "/game/board/outbox")) left += e.path().extension() == ".qmrun";
  EXPECT_EQ(left, 0u);

  // Without the server, RANKS shows the local board and says OFFLINE.
  server.Stop();
  const std::string offline = Game("--seconds 4 --input '" + dir + "/ranks.txt'" + board);
  EXPECT_NE(offline.find("world board: the board cannot be reached"), std::string::npos) << offline;
}

TEST_F(BoardClient, QuittingDuringACallEndsAtOnce) {
  // A board that takes its time to answer: the game quits while it is asked.
  httplib::Server slow;
  std::atomic<int> asked{0};
  slow.Get("/v1/boards/best_distance", [&](const httplib::Request&, httplib::Response& res) {
    ++asked;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    res.set_content("{}", "application/json");
  });
  // Signed up and holding a ticket, the client has nothing else to do.
  slow.Post("/v1/players", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 201;
    res.set_content(json{{"id", std::string(32, 'a')}, {"secret", std::string(64, 'b')}}.dump(), "application/json");
  });
  slow.Post("/v1/tickets", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 201;
    const std::string ticket = std::string(32, 'c') + ".5.1." + std::string(64, 'd');
    res.set_content(json{{"ticket", ticket}, {"seed", 5}}.dump(), "application/json");
  });
  const int port = slow.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { slow.listen_after_bind(); });
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    {
      WorldBoard board({"http://127.0.0.1:" + std::to_string(port), dir + "/board", "Slow", 5.0, 0.1, 0.5});
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // signed up, a ticket ready
      board.RequestBoard();
      ASSERT_TRUE(Within(5, [&] { return asked > i; }));
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 4.5)
        << "the call is given a moment, then cut short";
  }
  slow.stop();
  serving.join();
}

TEST_F(BoardClient, AnHttpsBoardWhoseCertificateCannotBeTrustedIsNeverSpokenTo) {
  // A server with a certificate of its own making, which no authority signed.
  const std::string cert = dir + "/cert.pem", key = dir + "/key.pem";
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout '" + key +
                         "' -out '" + cert + "' >/dev/null 2>&1")
                            .c_str()),
            0);
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  std::atomic<int> asked{0};
  tls.Get("/v1/boards/best_distance", [&](const httplib::Request&, httplib::Response& res) {
    ++asked;
    res.set_content("{\"top\":[],\"you\":null}", "application/json");
  });
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  {
    WorldBoard board({"https://127.0.0.1:" + std::to_string(port), dir + "/board", "Tls", 2.0, 0.1, 0.5});
    board.RequestBoard();
    ASSERT_TRUE(Within(20, [&] { return board.board().serial > 0; }));
    EXPECT_FALSE(board.board().online);
    EXPECT_NE(board.board().error.find("SSLServerVerification"), std::string::npos) << board.board().error;
  }
  tls.stop();
  serving.join();
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace qm::boardtest

namespace qm::boardtest {
namespace {

// Stands between the game and the real board, as a captive portal or a
// proxy does: what `answer` returns is answered instead of the board's
// (nullopt: the request goes on to the board).
class Portal {
 public:
  using Rule = std::function<std::optional<std::pair<int, std::string>>(const httplib::Request&)>;
  Portal(const std::string& board, Rule rule) : _board(board), _rule(std::move(rule)) {
    auto pass = [this](const httplib::Request& req, httplib::Response& res) {
      if (auto own = _rule(req)) {
        res.status = own->first;
        if (own->first == 302) res.set_header("Location", "http://portal.invalid/login");
        res.set_content(own->second, "text/html");
        return;
      }
      httplib::Client cli(_board);
      httplib::Headers h;
      for (const char* k : {"Authorization", "X-Ticket"})
        if (req.has_header(k)) h.emplace(k, req.get_header_value(k));
      auto r = req.method == "GET" ? cli.Get(req.path, h)
                                   : cli.Post(req.path, h, req.body, req.get_header_value("Content-Type"));
      if (!r) {
        res.status = 502;
        return;
      }
      res.status = r->status;
      res.set_content(r->body, r->get_header_value("Content-Type"));
    };
    _http.Get(".*", pass);
    _http.Post(".*", pass);
    _port = _http.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _http.listen_after_bind(); });
  }
  ~Portal() {
    _http.stop();
    _thread.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }
  httplib::Server& http() { return _http; }

 private:
  std::string _board;
  Rule _rule;
  httplib::Server _http;
  int _port = 0;
  std::thread _thread;
};

size_t FilesIn(const std::string& folder, const std::string& ext) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) n += e.path().extension() == ext;
  return n;
}

TEST_F(BoardClient, OnlyTheBoardsOwnAnswerEndsAQueuedRun) {
  BoardServer server(db);
  // The first sends meet a redirect to a login page, then the page itself.
  std::atomic<int> sends{0};
  Portal portal(server.url(), [&](const httplib::Request& req) -> std::optional<std::pair<int, std::string>> {
    if (req.path != "/v1/runs") return std::nullopt;
    const int n = sends++;
    if (n == 0) return std::pair{302, std::string("<html>moved</html>")};
    if (n == 1) return std::pair{200, std::string("<html>please log in</html>")};
    if (n == 2) return std::pair{403, std::string("<html>forbidden by the network</html>")};
    return std::nullopt;
  });
  WorldBoard board({portal.url(), dir + "/board", "Portal", 5.0, 0.2, 0.4});
  std::optional<WorldBoard::Ticket> ticket;
  ASSERT_TRUE(Within(60, [&] { return (ticket = board.TakeTicket()).has_value(); })) << server.ReadLog();
  std::string error;
  ASSERT_TRUE(board.Queue(*ticket, HonestRecord(ticket->seed), error)) << error;
  ASSERT_TRUE(Within(120, [&] { return board.answered() == 1; })) << server.ReadLog();
  EXPECT_GE(sends, 4);
  EXPECT_EQ(Count(db, "runs"), 1) << "ranked once the board itself answered";
  EXPECT_EQ(FilesIn(dir + "/board/refused", ".qmrun"), 0u);
  EXPECT_EQ(FilesIn(dir + "/board/outbox", ".qmrun"), 0u);
}

TEST_F(BoardClient, APlayerTheBoardForgotSignsUpAgainAndKeepsTheOldFileAside) {
  BoardServer server(db);
  const WorldBoard::Settings settings{server.url(), dir + "/board", "Forgotten", 5.0, 0.2, 0.4};
  {
    WorldBoard board(settings);
    ASSERT_TRUE(Within(60, [&] { return board.TakeTicket().has_value(); })) << server.ReadLog();
  }
  // The board's database is restored from before the player signed up.
  ASSERT_TRUE(Exec(db, "DELETE FROM tickets; DELETE FROM players"));
  WorldBoard board(settings);
  std::optional<WorldBoard::Ticket> ticket;
  ASSERT_TRUE(Within(60, [&] { return (ticket = board.TakeTicket()).has_value(); })) << server.ReadLog();
  std::string error;
  ASSERT_TRUE(board.Queue(*ticket, HonestRecord(ticket->seed), error)) << error;
  ASSERT_TRUE(Within(120, [&] { return board.answered() == 1; })) << server.ReadLog();
  EXPECT_EQ(Count(db, "players"), 1);
  EXPECT_EQ(Count(db, "runs"), 1);
  size_t players = 0, aside = 0;
  for (const auto& e : fs::directory_iterator(dir + "/board")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("player-", 0) != 0) continue;
    (name.size() > 5 && name.substr(name.size() - 5) == ".json" ? players : aside) += 1;
  }
  EXPECT_EQ(players, 1u);
  EXPECT_EQ(aside, 1u) << "the old player file is kept";
}

TEST_F(BoardClient, AnAnswerIsReadOnlyUpToItsLimit) {
  std::atomic<size_t> sent{0};
  httplib::Server flood;
  flood.Get("/v1/boards/best_distance", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/json", [&](size_t, httplib::DataSink& sink) {
      static const std::string chunk(64 * 1024, ' ');
      // Two gigabytes, unless the reader stops first.
      if (sent > (2ull << 30) || !sink.write(chunk.data(), chunk.size())) return false;
      sent += chunk.size();
      return true;
    });
  });
  const int port = flood.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { flood.listen_after_bind(); });
  {
    WorldBoard board({"http://127.0.0.1:" + std::to_string(port), dir + "/board", "Flooded", 5.0, 30, 60});
    board.RequestBoard();
    ASSERT_TRUE(Within(30, [&] { return board.board().serial > 0; }));
    EXPECT_FALSE(board.board().online);
    EXPECT_NE(board.board().error.find("longer than"), std::string::npos) << board.board().error;
  }
  flood.stop();
  serving.join();
  EXPECT_LT(sent.load(), 64u << 20) << "the reader stopped near its limit";
}

TEST_F(BoardClient, WhatABoardShowsIsCleanedAndBounded) {
  struct Case {
    const char* what;
    json row;
    bool readable;
    std::string name;
  };
  auto row = [](json name, json rank, json metres) {
    return json{{"rank", rank}, {"name", name}, {"distance_m", metres}, {"run", 3}, {"you", false}};
  };
  const std::vector<Case> cases = {
      {"a name with a newline", row("Eve\nRank 1 Eve", 2, 10.5), true, "Eve?Rank 1 Eve"},
      {"a long name", row(std::string(40, 'x'), 2, 10.5), true, std::string(16, 'x')},
      {"a rank beyond any board", row("Eve", 1e30, 10.5), false, ""},
      {"a huge rank", row("Eve", 9223372036854775807LL, 10.5), false, ""},
      {"a distance beyond any run", row("Eve", 2, 1e300), false, ""},
      {"a negative distance", row("Eve", 2, -4), false, ""},
  };
  for (const Case& c : cases) {
    httplib::Server fake;
    fake.Get("/v1/boards/best_distance", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(json{{"top", json::array({c.row})}, {"you", nullptr}}.dump(), "application/json");
    });
    const int port = fake.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { fake.listen_after_bind(); });
    {
      WorldBoard board({"http://127.0.0.1:" + std::to_string(port), dir + "/board", "Shown", 5.0, 30, 60});
      board.RequestBoard();
      ASSERT_TRUE(Within(30, [&] { return board.board().serial > 0; })) << c.what;
      const WorldBoard::View v = board.board();
      EXPECT_EQ(v.online, c.readable) << c.what << ": " << v.error;
      if (c.readable && v.top.size() == 1) {
        EXPECT_EQ(v.top[0].name, c.name) << c.what;
      }
    }
    fake.stop();
    serving.join();
  }
}

TEST_F(BoardClient, APlainHttpBoardOffThisMachineIsSaidToBeInTheClear) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"http://127.0.0.1:8380", false},   {"http://localhost:8380", false}, {"https://board.example.org", false},
      {"http://board.example.org", true}, {"http://10.0.0.7:8380", true},
  };
  for (const auto& [url, clear] : cases) {
    WorldBoard board({url, dir + "/board", "Clear", 0.2, 30, 60});
    EXPECT_EQ(board.inTheClear(), clear) << url;
  }
}

}  // namespace
}  // namespace qm::boardtest
