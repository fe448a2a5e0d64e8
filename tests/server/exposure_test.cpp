// The board as a stranger on the internet meets it: bodies, headers and
// connections it bounds before it holds them, its log, its port. A real
// PostgreSQL and the real server, spoken to with raw bytes where a polite
// client would not send them.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "BoardFixture.h"

namespace qm::boardtest {
namespace {

using nlohmann::json;

// Checks how the board answers oversized, slow, forged and refused requests, with a new database
// for each test and a real server started on it. Requests that a normal client would not produce
// go out as raw bytes or one byte at a time over a bare socket, the others through the server
// object's own calls. The results are judged by the answer's status, by rows counted in the
// database and by the server's log. Where one server takes several requests in a row their order
// matters, because limits and counters build up from one to the next.
class Exposure : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test's body from running, so no test starts a server on an
  // empty database address.
  void SetUp() override {
    Postgres& pg = Postgres::Get();
    ASSERT_TRUE(pg.error().empty()) << pg.error();
    db = pg.NewDatabase();
    ASSERT_FALSE(db.empty());
  }
  std::string db;
};

TEST_F(Exposure, BodiesAndHeadersBeyondTheirBoundsAreRefusedBeforeTheyAreRead) {
  BoardServer server(db);
  const std::string name = R"({"name":"Mallory"})";
  std::string manyHeaders, bigHeaders;
  // Many headers of little size: 15 to 17 bytes each, 3290 bytes in all, so it is their number and
  // not their size that has to be refused.
  for (int i = 0; i < 200; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": 1\r\n";
  // The opposite case: only six headers, but 4011 bytes each, 24066 in all.
  for (int i = 0; i < 6; ++i) bigHeaders += "X-Big-" + std::to_string(i) + ": " + std::string(4000, 'a') + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  // Two of the lengths are only declared: one byte follows the 50000 and none follows the
  // 300000000, so a 413 has to come from the header alone. The valid sign-up stands last, which
  // also shows that the refusals before it left the server working.
  const std::vector<Case> cases = {
      // A few hundred bytes of brotli may unpack to a gigabyte: never unpacked.
      {"a brotli body",
       "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Encoding: br\r\nContent-Length: 5\r\n\r\n\x1b\xff\xff\xff\x0f",
       415},
      {"a gzip body", "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc",
       415},
      // A chunked body has no length to check first: asked for one instead.
      {"a chunked body", "POST /v1/players HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n",
       411},
      // A name's route takes a few kilobytes, whatever the record's route takes.
      {"a body beyond the route's bound", "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 50000\r\n\r\n{",
       413},
      {"a body beyond every bound", "POST /v1/runs HTTP/1.1\r\nHost: x\r\nContent-Length: 300000000\r\n\r\n", 413},
      {"two hundred headers", "GET /v1/health HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "\r\n", 431},
      {"24 KB of headers", "GET /v1/health HTTP/1.1\r\nHost: x\r\n" + bigHeaders + "\r\n", 431},
      {"a plain name",
       "POST /v1/players HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
       "application/json\r\nContent-Length: " +
           std::to_string(name.size()) + "\r\n\r\n" + name,
       201},
  };
  for (const Case& c : cases) {
    const std::string answer = Raw(server.port(), c.request, 10);
    EXPECT_EQ(StatusOf(answer), c.status) << c.what << ": " << answer.substr(0, 300);
  }
  // Headers that would take more than the bound in all are cut off, not held.
  std::string endless = "GET /v1/health HTTP/1.1\r\nHost: x\r\n";
  while (endless.size() < 400000) endless += "X-More: " + std::string(1000, 'b') + "\r\n";
  // The text holds 397 filler headers, 401004 bytes, and never the blank line that would end them.
  const std::string cut = Raw(server.port(), endless, 10);
  EXPECT_NE(StatusOf(cut), 200) << cut.substr(0, 300);
  EXPECT_EQ(server.Get("/v1/health").status, 200);
  // The one row is the plain name's; no refused sign-up left a player behind.
  EXPECT_EQ(Count(db, "players"), 1);
}

// Six trickling connections face two threads, so a limit on each single read would not be enough:
// every byte would renew it. Only a limit on the whole request, here 2 s, frees the threads for
// the health request.
TEST_F(Exposure, SlowClientsCannotHoldEveryThread) {
  BoardServer server(db, {{"httpThreads", 2}, {"requestSeconds", 2}});
  // Six connections sending a byte every half second: each read comes in
  // time, the request never does.
  std::atomic<bool> done{false};
  std::vector<std::thread> slow;
  for (int i = 0; i < 6; ++i)
    slow.emplace_back([&] {
      // These are 244 bytes, about 122 s at two a second, and they hold no blank line, so the
      // request stays unfinished for as long as the test looks at it.
      const std::string trickle = "POST /v1/players HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 'z');
      const int port = server.port();
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(port));
      if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        for (size_t k = 0; k < trickle.size() && !done; ++k) {
          // Once the server has closed the connection a send fails. Without MSG_NOSIGNAL that
          // would raise SIGPIPE and end the whole test program.
          if (::send(s, &trickle[k], 1, MSG_NOSIGNAL) <= 0) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
      }
      ::close(s);
    });
  // Gives the slow clients time to connect and send their first bytes before the health request
  // has to compete with them.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const auto start = std::chrono::steady_clock::now();
  const Http h = server.Get("/v1/health");
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Set before the joins, or each of them could wait out the full two minutes of trickling. The
  // checks come after the joins because the threads use this function's variables by reference.
  done = true;
  for (std::thread& t : slow) t.join();
  EXPECT_EQ(h.status, 200);
  // If the health request had to wait behind all six, two threads would need three rounds of 2 s,
  // so 6 s, which is still under the bound.
  EXPECT_LT(waited, 8.0) << "the slow requests are cut off after 2 s, whatever they trickle";
}

// The path carries %0a, an encoded line feed, followed by text shaped like a log entry. Written
// out decoded, it would start a line of its own.
TEST_F(Exposure, ALineOfTheLogCannotBeWrittenByARequest) {
  BoardServer server(db);
  const std::string answer =
      Raw(server.port(),
          "GET /v1/x%0a2027-01-01T00:00:00Z%201.2.3.4%20POST%20/v1/runs%20201%20forged HTTP/1.1\r\n"
          "Host: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(StatusOf(answer), 404);
  server.Stop();
  const std::string log = server.ReadLog();
  // The search begins with the line feed because the forged text itself may stand in the log, as
  // long as it stays inside the request's own line.
  EXPECT_EQ(log.find("\n2027-01-01T00:00:00Z"), std::string::npos) << log;
  // The doubled backslash stands for one, so the log has to show the four characters \x0a where
  // the line feed was.
  EXPECT_NE(log.find("/v1/x\\x0a2027-01-01T00:00:00Z"), std::string::npos) << log;
}

TEST_F(Exposure, APortAnotherServerHoldsIsRefused) {
  BoardServer first(db);
  BoardServer second(db, {{"port", first.port()}}, /*mustStart=*/false);
  EXPECT_FALSE(second.started());
  EXPECT_NE(second.ReadLog().find("another server holds the port"), std::string::npos) << second.ReadLog();
  EXPECT_EQ(first.Get("/v1/health").status, 200);
}

TEST_F(Exposure, LimitsPerAddressTakeIPv6By64AndForwardedAddressesOnlyFromTrustedProxies) {
  auto signUp = [](BoardServer& server, int i, const std::string& forwardedFor) {
    return server
        .Post("/v1/players", json{{"name", "Player " + std::to_string(i)}}.dump(), "",
              {{"X-Forwarded-For", forwardedFor}})
        .status;
  };
  {
    // Without trusted proxies the header is the client's own word: ignored.
    BoardServer server(db, {{"playersPerHourPerAddress", 3}});
    int made = 0;
    // Five sign-ups name five different addresses but all come from the loopback, so they share
    // one count: three are made and two are not.
    for (int i = 0; i < 5; ++i) made += signUp(server, i, "10.0.0." + std::to_string(i)) == 201;
    EXPECT_EQ(made, 3);
  }
  // A new database keeps the sign-ups made under the first server out of these counts.
  BoardServer server(Postgres::Get().NewDatabase(),
                     {{"playersPerHourPerAddress", 3}, {"trustedProxies", json::array({"127.0.0.1"})}});
  const std::vector<std::pair<std::string, int>> cases = {
      {"2001:db8:0:1::1", 201},
      {"2001:db8:0:1::2", 201},
      {"2001:db8:0:1:ffff::3", 201},
      {"2001:db8:0:1:abcd::9", 429},  // the same /64, a fourth time
      {"2001:db8:0:2::1", 201},       // the next /64 is another household
      {"10.0.0.1", 201},
      {"10.0.0.2", 201},
      // What the client wrote to the left of the proxy's entry proves nothing.
      {"10.9.9.9, 2001:db8:0:1::7", 429},
      {"not an address", 201},  // taken as the proxy's own
  };
  int i = 0;
  for (const auto& [forwarded, status] : cases) EXPECT_EQ(signUp(server, i++, forwarded), status) << forwarded;
}

TEST_F(Exposure, HealthTellsWhetherTheDatabaseAnswersAndMetricsCount) {
  BoardServer server(db);
  EXPECT_EQ(server.Get("/v1/health").status, 200);
  // Splits the address at its last slash. The commands run from the postgres database, because
  // PostgreSQL does not let a session disallow connections to the database it is in.
  const std::string name = db.substr(db.rfind('/') + 1), admin = db.substr(0, db.rfind('/')) + "/postgres";
  ASSERT_TRUE(Exec(admin, "ALTER DATABASE " + name + " ALLOW_CONNECTIONS false"));
  // Disallowing connections stops only new ones, so the open ones are ended here. In the other
  // order the server could connect again between the two steps.
  Exec(admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'");
  Http h = server.Get("/v1/health");
  EXPECT_EQ(h.status, 503) << h.body;
  EXPECT_NE(h.body.find("database cannot be reached"), std::string::npos) << h.body;
  ASSERT_TRUE(Exec(admin, "ALTER DATABASE " + name + " ALLOW_CONNECTIONS true"));
  EXPECT_EQ(server.Get("/v1/health").status, 200) << "the connections are made again";

  const std::string ann = server.NewPlayer("Ann");
  const auto [ticket, seed] = server.NewTicket(ann);
  // This uses a second ticket, so the first is still unspent for the honest run. It is refused at
  // once with 422, which leaves the honest run as the only 202 counted below.
  EXPECT_EQ(server.SendRun(ann, server.NewTicket(ann).first, "not a record").status, 422);
  EXPECT_EQ(server.SendAndWait(ann, ticket, HonestRecord(seed)).status, 200);
  server.Get("/v1/x%0aforged");
  h = server.Get("/metrics");
  EXPECT_EQ(h.status, 200);
  EXPECT_NE(h.headers["Content-Type"].find("text/plain"), std::string::npos);
  // Each sample ends in a line feed so that a count of 1 cannot match 10 or 12. Health was asked
  // three times: 200, then 503 with the database closed, then 200 again. The made-up path counts
  // under "other", so a client cannot add route names of its own.
  for (const char* line :
       {"quillmere_board_requests_total{route=\"/v1/health\",status=\"503\"} 1\n",
        "quillmere_board_requests_total{route=\"/v1/health\",status=\"200\"} 2\n",
        "quillmere_board_requests_total{route=\"/v1/runs\",status=\"202\"} 1\n",
        "quillmere_board_requests_total{route=\"other\",status=\"404\"} 1\n",
        "quillmere_board_refusals_total{reason=\"unreadable\"} 1\n", "quillmere_board_verifier_queue 0\n",
        "# TYPE quillmere_board_database_errors_total counter\n"})
    EXPECT_NE(h.body.find(line), std::string::npos) << line << " in\n" << h.body;
}

}  // namespace
}  // namespace qm::boardtest
