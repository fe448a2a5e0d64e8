// The game's new best on the world board's course, killed at each rename of
// the files that keep it (the board's queue and the run records), then
// started again: the run reaches the board once and is kept as the best run,
// whichever rename the kill fell on; what a stop left half-written is
// finished or cleared at the start, with a line on the log.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "BoardFixture.h"

namespace qm::boardtest {
namespace {

namespace fs = std::filesystem;

class KilledBoardClient : public ::testing::Test {
 protected:
  void SetUp() override {
    Postgres& pg = Postgres::Get();
    ASSERT_TRUE(pg.error().empty()) << pg.error();
    db = pg.NewDatabase();
    char tmpl[] = "/tmp/qm-killclient-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  struct Played {
    int status = 0;
    std::string out;
  };
  // The game headless in `folder`, with the kill preload: killed just before
  // rename `killAt` of the run's files (0: never), each counted one traced.
  Played Game(const std::string& folder, const std::string& args, long killAt, const std::string& trace = {}) {
    std::string env = "LD_PRELOAD='" QM_KILLAT_LIB
                      "' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" "
                      "QM_KILL_CALLS=rename QM_KILL_PATHS=/outbox/,/runs/ QM_KILL_AT=" +
                      std::to_string(killAt) + " ";
    if (!trace.empty()) env += "QM_KILL_TRACE='" + trace + "' ";
    env += "QM_AUTOPLAY_RUNS=1 QM_AUTOPLAY_RHYTHM=0.9,0.45 ";
    const std::string cmd = env + "'" QM_QUILLMERE_PATH "' --headless --data-dir '" + folder + "' " + args + " 2>&1";
    Played p;
    FILE* f = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    while (f && std::fgets(buf.data(), buf.size(), f)) p.out += buf.data();
    if (f) p.status = ::pclose(f);
    return p;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  template <class F>
  static bool Within(double seconds, F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return done();
  }
  std::string db, dir;
};

TEST_F(KilledBoardClient, ANewBestKilledAtAnyRenameReachesTheBoardOnceAndIsKeptAsTheBest) {
  BoardServer server(db);
  const std::string board = " --board " + server.url();
  const std::string play = "--autoplay --seconds 300 --seed 5" + board;
  auto ranked = [&] {
    std::set<long long> runs;
    const nlohmann::json board = server.Get("/v1/boards/best_distance").json();
    if (board.is_object() && board.contains("top") && board["top"].is_array())
      for (const auto& row : board["top"]) runs.insert(row["run"].get<long long>());
    return runs;
  };

  // The writes of a new best, counted on a game left alone.
  const std::string trace = dir + "/renames.txt";
  Played whole = Game(dir + "/whole", play, 0, trace);
  ASSERT_EQ(whole.status, 0) << whole.out;
  long renames = 0;
  {
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) renames += !line.empty();
  }
  ASSERT_GE(renames, 4) << Read(trace) << " (the queue's ticket and run, the last run, the best)";
  ASSERT_TRUE(Within(120, [&] { return ranked().size() == 1; })) << server.ReadLog();

  for (long k = 1; k <= renames; ++k) {
    const std::string folder = dir + "/killed-" + std::to_string(k);
    const std::set<long long> before = ranked();
    Played killed = Game(folder, play, k);
    ASSERT_TRUE((WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL) ||
                (WIFEXITED(killed.status) && WEXITSTATUS(killed.status) == 128 + SIGKILL))
        << "rename " << k << ": " << killed.out;
    // An outbox entry of an older game's, its run never written.
    std::ofstream(folder + "/board/outbox/0000000000001-" + std::string(32, 'a') + ".ticket") << "left";
    Played next = Game(folder, "--seconds 3" + board, 0);
    ASSERT_EQ(next.status, 0) << next.out;
    EXPECT_NE(next.out.find("left by a stop before its run was queued; it is removed"), std::string::npos) << next.out;
    std::set<long long> after;
    ASSERT_TRUE(Within(120, [&] { return (after = ranked()).size() == before.size() + 1; }))
        << "killed at rename " << k << " of " << renames << ":\n"
        << next.out << killed.out;
    long long run = 0;
    for (long long r : after)
      if (!before.count(r)) run = r;
    const Http record = server.Get("/v1/runs/" + std::to_string(run) + "/record");
    ASSERT_EQ(record.status, 200);
    EXPECT_EQ(Read(folder + "/runs/best.qmrun"), record.body) << "killed at rename " << k << ": the best run is kept";
    // The game may have quit before the verdict came: the next start hears it.
    ASSERT_EQ(Game(folder, "--seconds 3" + board, 0).status, 0);
    size_t left = 0;
    for (const auto& e : fs::directory_iterator(folder + "/board/outbox")) left += e.is_regular_file();
    EXPECT_EQ(left, 0u) << "killed at rename " << k << ": the outbox is empty once sent";
  }
}

}  // namespace
}  // namespace qm::boardtest
