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

class Exposure : public ::testing::Test {
 protected:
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
  for (int i = 0; i < 200; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": 1\r\n";
  for (int i = 0; i < 6; ++i) bigHeaders += "X-Big-" + std::to_string(i) + ": " + std::string(4000, 'a') + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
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
  const std::string cut = Raw(server.port(), endless, 10);
  EXPECT_NE(StatusOf(cut), 200) << cut.substr(0, 300);
  EXPECT_EQ(server.Get("/v1/health").status, 200);
  EXPECT_EQ(Count(db, "players"), 1);
}

TEST_F(Exposure, SlowClientsCannotHoldEveryThread) {
  BoardServer server(db, {{"httpThreads", 2}, {"requestSeconds", 2}});
  // Six connections sending a byte every half second: each read comes in
  // time, the request never does.
  std::atomic<bool> done{false};
  std::vector<std::thread> slow;
  for (int i = 0; i < 6; ++i)
    slow.emplace_back([&] {
      const std::string trickle = "POST /v1/players HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 'z');
      const int port = server.port();
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(port));
      if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        for (size_t k = 0; k < trickle.size() && !done; ++k) {
          if (::send(s, &trickle[k], 1, MSG_NOSIGNAL) <= 0) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
      }
      ::close(s);
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const auto start = std::chrono::steady_clock::now();
  const Http h = server.Get("/v1/health");
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  done = true;
  for (std::thread& t : slow) t.join();
  EXPECT_EQ(h.status, 200);
  EXPECT_LT(waited, 8.0) << "the slow requests are cut off after 2 s, whatever they trickle";
}

TEST_F(Exposure, ALineOfTheLogCannotBeWrittenByARequest) {
  BoardServer server(db);
  const std::string answer =
      Raw(server.port(),
          "GET /v1/x%0a2027-01-01T00:00:00Z%201.2.3.4%20POST%20/v1/runs%20201%20forged HTTP/1.1\r\n"
          "Host: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(StatusOf(answer), 404);
  server.Stop();
  const std::string log = server.ReadLog();
  EXPECT_EQ(log.find("\n2027-01-01T00:00:00Z"), std::string::npos) << log;
  EXPECT_NE(log.find("/v1/x\\x0a2027-01-01T00:00:00Z"), std::string::npos) << log;
}

TEST_F(Exposure, APortAnotherServerHoldsIsRefused) {
  BoardServer first(db);
  BoardServer second(db, {{"port", first.port()}}, /*mustStart=*/false);
  EXPECT_FALSE(second.started());
  EXPECT_NE(second.ReadLog().find("another server holds the port"), std::string::npos) << second.ReadLog();
  EXPECT_EQ(first.Get("/v1/health").status, 200);
}

}  // namespace
}  // namespace qm::boardtest
