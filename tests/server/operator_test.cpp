// The board as its operator runs it: the admin command and its audit, runs
// marked for review, the clean-up, the program's own flags and log. A real
// PostgreSQL and the real server.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <thread>

#include "BoardFixture.h"
#include "game/records/RunRecord.h"

namespace qm::boardtest {
namespace {

using nlohmann::json;

// Runs the board's admin commands, clean-up and command line against a real server, and checks the
// result in the database as well as in the printed text. Each test gets a new database; players
// and runs are made through the server, and rows that have to be old are inserted directly with
// SQL. The admin calls return the printed text together with an exit code, and both are checked.
// Several checks count whole tables, so an extra run or admin action added to a test changes the
// numbers expected later in it.
class Operator : public ::testing::Test {
 protected:
  void SetUp() override {
    Postgres& pg = Postgres::Get();
    ASSERT_TRUE(pg.error().empty()) << pg.error();
    db = pg.NewDatabase();
    ASSERT_FALSE(db.empty());
  }
  std::string db;
};

// Runs a shell command and returns what it prints on both streams, dropping its exit code. The
// text goes to the shell as it is, so callers have to quote paths themselves. If the command
// cannot be started, the result is an empty string.
std::string Output(const std::string& cmd) {
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (p && std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  if (p) ::pclose(p);
  return out;
}

TEST_F(Operator, AnAdminRemovesRunsAndBansPlayersAndEachActionIsAudited) {
  BoardServer server(db);
  const std::string ann = server.NewPlayer("Ann"), bob = server.NewPlayer("Bob");
  std::vector<long long> annRuns;
  // The two runs are played with different rhythms so that they differ. Which one ranks is not
  // assumed here but looked up in best_runs afterwards.
  for (int i = 0; i < 2; ++i) {
    const auto [t, seed] = server.NewTicket(ann);
    const Http h = server.SendAndWait(ann, t, HonestRecord(seed, i == 0 ? 60 : 5, i == 0 ? 25 : 40));
    ASSERT_EQ(h.status, 200) << h.body;
    annRuns.push_back(h.json()["run"]);
  }
  const auto [tb, seedB] = server.NewTicket(bob);
  ASSERT_EQ(server.SendAndWait(bob, tb, HonestRecord(seedB)).status, 200);

  auto [top, code] = server.Admin("top");
  EXPECT_EQ(code, 0) << top;
  EXPECT_NE(top.find("Ann"), std::string::npos) << top;
  EXPECT_NE(top.find("Bob"), std::string::npos) << top;

  // Ann's best is taken off: her other run ranks in its place.
  const long long best = Count(db, "best_runs WHERE run_id = " + std::to_string(annRuns[0])) ? annRuns[0] : annRuns[1];
  const long long other = best == annRuns[0] ? annRuns[1] : annRuns[0];
  // The reason holds spaces and is quoted so that it arrives as one argument.
  auto [removed, rc] = server.Admin("remove-run " + std::to_string(best) + " 'a bot, seen on the replay'");
  EXPECT_EQ(rc, 0) << removed;
  EXPECT_EQ(Count(db, "runs WHERE id = " + std::to_string(best)), 0);
  EXPECT_EQ(Count(db, "best_runs WHERE run_id = " + std::to_string(other)), 1);
  // A removed run leaves the runs table but is kept among the refused ones, with the admin's
  // reason behind a fixed prefix.
  EXPECT_EQ(Count(db, "refused_runs WHERE reason LIKE 'removed by an admin: a bot%'"), 1);

  // Bob is banned: his runs leave the board and his requests are refused.
  const std::string bobId = bob.substr(7, 32);
  // The id is the 32 characters that follow the first seven of the string NewPlayer returns; the
  // command takes the id alone.
  auto [banned, bc] = server.Admin("ban " + bobId + " 'cheating'");
  EXPECT_EQ(bc, 0) << banned;
  EXPECT_EQ(Count(db, "best_runs WHERE player_id = '" + bobId + "'"), 0);
  Http h = server.Post("/v1/tickets", "", bob);
  EXPECT_EQ(h.status, 403) << h.body;
  EXPECT_NE(h.body.find("banned"), std::string::npos) << h.body;
  const json board = server.Get("/v1/boards/best_distance").json();
  ASSERT_EQ(board["top"].size(), 1u) << board.dump();
  EXPECT_EQ(board["top"][0]["name"], "Ann");

  // One removal and one ban make two entries; listing the top adds none.
  EXPECT_EQ(Count(db, "admin_audit"), 2);
  auto [audit, ac] = server.Admin("audit");
  EXPECT_EQ(ac, 0);
  EXPECT_NE(audit.find("ban\t" + bobId + "\tcheating"), std::string::npos) << audit;
  // A command or target that is not right changes nothing.
  for (const char* wrong : {"ban nobody why", "remove-run 99999 why", "remove-run 1", "explode", "top lots"})
    EXPECT_NE(server.Admin(wrong).second, 0) << wrong;
  // Still two: an unknown player or run, a missing reason, an unknown command and a bad number all
  // fail without leaving an entry.
  EXPECT_EQ(Count(db, "admin_audit"), 2);
}

TEST_F(Operator, RunsWhosePressesNoPersonMakesAreRankedButMarked) {
  BoardServer server(db);
  const std::string ann = server.NewPlayer("Ann");
  // A press let go one step later, again and again: a program's rhythm.
  const auto [t, seed] = server.NewTicket(ann);
  const std::string botlike = HonestRecord(seed, 1, 3);
  std::string why;
  // The record is decoded here as well, to make sure it holds at least 40 changes. With fewer, a
  // missing mark could simply mean that there was too little to judge.
  const auto rec = RunRecord::Decode(botlike, why);
  ASSERT_TRUE(rec) << why;
  ASSERT_GE(rec->changes.size(), 40u) << "enough presses to judge";
  Http h = server.SendAndWait(ann, t, botlike);
  ASSERT_EQ(h.status, 200) << h.body;
  // A person's rhythm is not marked.
  const auto [t2, seed2] = server.NewTicket(ann);
  ASSERT_EQ(server.SendAndWait(ann, t2, HonestRecord(seed2)).status, 200);
  EXPECT_EQ(Count(db, "runs"), 2);
  // Both runs were accepted with 200, and only the first carries a review note.
  EXPECT_EQ(Count(db, "runs WHERE review IS NOT NULL"), 1);
  auto [marked, code] = server.Admin("marked");
  EXPECT_EQ(code, 0);
  EXPECT_NE(marked.find("let go one step (20 ms) after they were made"), std::string::npos) << marked;
  EXPECT_NE(marked.find("(100 %)"), std::string::npos) << marked;
}

// Rows are planted on both sides of each age limit, so the test shows what the clean-up keeps as
// well as what it deletes.
TEST_F(Operator, OutOfDateTicketsAndOldRefusalsAreCleanedUp) {
  // This first server is needed for the player and the fresh ticket that the planted rows stand
  // beside. It is stopped before they go in, so only the second server, which cleans every second,
  // meets them.
  BoardServer first(db);
  const std::string ann = first.NewPlayer("Ann");
  const std::string id = ann.substr(7, 32);
  first.NewTicket(ann);
  first.Stop();
  ASSERT_TRUE(Exec(db, "INSERT INTO tickets (id, player_id, seed, issued_at) VALUES ('" + std::string(32, 'a') +
                           "', '" + id + "', 5, now() - interval '2 days')"));
  ASSERT_TRUE(Exec(db, "INSERT INTO refused_runs (player_id, address, reason, record, received_at) VALUES ('" + id +
                           "', '127.0.0.1', 'old', 'x', now() - interval '40 days'), ('" + id +
                           "', '127.0.0.1', 'new', 'x', now())"));
  BoardServer server(db, {{"cleanupSeconds", 1}});
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The count falls from two to one when the two-day-old ticket goes. The time limit ends the wait
  // if that never happens, and the check after it then fails.
  while (Count(db, "tickets") != 1 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Count(db, "tickets"), 1) << "the fresh ticket stays";
  EXPECT_EQ(Count(db, "refused_runs"), 1);
  EXPECT_EQ(Count(db, "refused_runs WHERE reason = 'new'"), 1);
}

TEST_F(Operator, TheProgramSaysItsVersionItsSettingsAndStampsEveryLine) {
  const std::string version = Output("'" QM_BOARD_PATH "' --version");
  // Compared whole, line feed included. Error output is merged in, so a stray warning would fail
  // this too.
  EXPECT_EQ(version, "quillmere-board " QM_VERSION "\n");
  const std::string help = Output("'" QM_BOARD_PATH "' --help");
  for (const char* k : {"ticketKeyFile", "trustedProxies", "requestSeconds", "refusedDays", "remove-run", "ban"})
    EXPECT_NE(help.find(k), std::string::npos) << k << " in " << help;

  // Started twice on one database (the second time the schema is there,
  // which PostgreSQL remarks on), every line of the log is stamped.
  BoardServer server(db);
  server.Get("/v1/health");
  server.Stop();
  // The same server object starts again on its database, so the log read below covers both starts.
  ASSERT_TRUE(server.Start());
  server.Get("/v1/health");
  server.Stop();
  std::istringstream log(server.ReadLog());
  // Matches a stamp such as 2027-01-01T00:00:00Z with a space after it, at the start of the line
  // only.
  static const std::regex stamp("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z ");
  int lines = 0;
  for (std::string line; std::getline(log, line);) {
    if (line.empty()) continue;
    ++lines;
    EXPECT_TRUE(std::regex_search(line, stamp)) << line;
    EXPECT_EQ(line.find("NOTICE"), std::string::npos) << line;
  }
  // Without a minimum, an empty log would pass the loop above.
  EXPECT_GE(lines, 6);
}

}  // namespace
}  // namespace qm::boardtest
