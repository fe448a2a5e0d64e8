// What binds a ticket and what a verdict spends: the ticket checked against
// what the board stored, the key's own rules, the replay's sandbox, and the
// line between a record's fault and the server's. A real PostgreSQL, the
// real server and the game (behind a small script where the test needs to
// see or bend what the server starts).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "BoardFixture.h"
#include "game/records/RunRecord.h"
#include "server/Crypto.h"

namespace qm::boardtest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Verdicts : public ::testing::Test {
 protected:
  void SetUp() override {
    Postgres& pg = Postgres::Get();
    ASSERT_TRUE(pg.error().empty()) << pg.error();
    db = pg.NewDatabase();
    ASSERT_FALSE(db.empty());
    char tmpl[] = "/tmp/qm-verdict-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // An executable shell script in the test's folder.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
    return path;
  }
  std::string db, dir;
};

TEST_F(Verdicts, ATicketHoldsOnlyWithTheCourseAndTimeTheBoardStored) {
  BoardServer server(db);
  const std::string ann = server.NewPlayer("Ann");
  const std::string player = ann.substr(7, 32);
  const auto [ticket, seed] = server.NewTicket(ann);
  // "ID.SEED.ISSUED.SIGNATURE", signed anew with the key for another course
  // (as a thief who found the key would) and for an older time.
  const size_t a = ticket.find('.'), b = ticket.find('.', a + 1), c = ticket.find('.', b + 1);
  const std::string id = ticket.substr(0, a), issued = ticket.substr(b + 1, c - b - 1);
  auto forged = [&](int s, const std::string& at) {
    const std::string sig =
        board::HmacSha256Hex(kTestTicketKey, id + "." + player + "." + std::to_string(s) + "." + at);
    return id + "." + std::to_string(s) + "." + at + "." + sig;
  };
  const int otherSeed = seed == 7 ? 8 : 7;
  for (const std::string& t : {forged(otherSeed, issued), forged(seed, std::to_string(std::stoll(issued) - 60))}) {
    const Http h = server.SendRun(ann, t, HonestRecord(otherSeed));
    EXPECT_EQ(h.status, 403) << h.body;
    EXPECT_NE(h.body.find("not the one this board issued"), std::string::npos) << h.body;
  }
  EXPECT_EQ(Count(db, "runs"), 0);
}

TEST_F(Verdicts, AShortKeyOrOneOthersMayReadStopsTheServerWithTheReason) {
  struct Case {
    const char* what;
    std::string key;
    int mode;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a one-byte key", "k", 0600, "it must be at least 32"},
      {"a key others may read", std::string(64, 'k'), 0644, "may be read or changed by others (mode 0644)"},
  };
  for (const Case& c : cases) {
    const std::string file = dir + "/ticket.key";
    fs::remove(file);
    std::ofstream(file) << c.key << "\n";
    ::chmod(file.c_str(), static_cast<mode_t>(c.mode));
    BoardServer server(db, {{"ticketKeyFile", file}}, /*mustStart=*/false);
    EXPECT_FALSE(server.started()) << c.what;
    EXPECT_NE(server.ReadLog().find(c.reason), std::string::npos) << c.what << ": " << server.ReadLog();
  }
  // A good key in a private file is taken.
  const std::string file = dir + "/ticket.key";
  fs::remove(file);
  std::ofstream(file) << std::string(64, 'k') << "\n";
  ::chmod(file.c_str(), 0600);
  BoardServer server(db, {{"ticketKeyFile", file}});
  EXPECT_TRUE(server.started());
}

TEST_F(Verdicts, AReplaySeesNoneOfTheServersSecretsOrConnections) {
  // The game, behind a script that notes what it was started with.
  const std::string game = Script("game", "env > \"" + dir + "/env.$$\"\nls -l /proc/$$/fd > \"" + dir +
                                              "/fd.$$\" 2>&1\nexec '" + QM_QUILLMERE_PATH + "' \"$@\"\n");
  BoardServer server(db, {{"game", game}});
  const std::string ann = server.NewPlayer("Ann");
  const auto [ticket, seed] = server.NewTicket(ann);
  const Http h = server.SendAndWait(ann, ticket, HonestRecord(seed));
  EXPECT_EQ(h.status, 200) << h.body;
  int seen = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    std::ifstream in(e.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (name.rfind("env.", 0) == 0) {
      ++seen;
      EXPECT_EQ(text.find("QM_BOARD_TICKET_KEY"), std::string::npos) << text;
      EXPECT_EQ(text.find(kTestTicketKey), std::string::npos) << text;
      EXPECT_EQ(text.find("postgresql://"), std::string::npos) << text;
    } else if (name.rfind("fd.", 0) == 0) {
      EXPECT_EQ(text.find("socket:"), std::string::npos) << text;
    }
  }
  EXPECT_GE(seen, 2) << "the version asked at start, and the replay";
}

TEST_F(Verdicts, ARecordWhoseTextsBreakTheSummaryIsRefusedAndKept) {
  BoardServer server(db);
  const std::string ann = server.NewPlayer("Ann");
  const auto [ticket, seed] = server.NewTicket(ann);
  std::string why;
  std::optional<RunRecord> r = RunRecord::Decode(HonestRecord(seed), why);
  ASSERT_TRUE(r) << why;
  r->backpack = "pack\",\"same\":true,\"x\":\"\n";
  const std::string record = r->Encode();
  Http h = server.SendAndWait(ann, ticket, record);
  EXPECT_EQ(h.status, 422) << h.body;
  EXPECT_NE(h.body.find("not in this game's catalogue"), std::string::npos) << h.body;
  EXPECT_EQ(Count(db, "refused_runs"), 1);
  // The verdict spent the ticket: the same record again is answered with
  // it, and the verifiers do not work on it again.
  h = server.SendRun(ann, ticket, record);
  EXPECT_EQ(h.status, 422) << h.body;
  EXPECT_EQ(h.json()["again"], true) << h.body;
  EXPECT_EQ(server.SendRun(ann, ticket, HonestRecord(seed)).status, 409);
  EXPECT_EQ(Count(db, "refused_runs"), 1);
}

TEST_F(Verdicts, AVerifierFailingForTheServersOwnReasonsSpendsNothing) {
  const std::string real = QM_QUILLMERE_PATH;
  struct Case {
    const char* what;
    std::string script;
  };
  const std::string flag = dir + "/replaced";
  const std::vector<Case> cases = {
      {"a full disk",
       "case \"$1\" in --version) exec '" + real +
           "' --version;; esac\necho 'quillmere: cannot make a folder to replay in: No space left on device' >&2\n"
           "exit 2\n"},
      // Another version installed under the running server: it asks again and sees.
      {"another version installed",
       "if [ -e '" + flag +
           "' ]; then\n  case \"$1\" in --version) echo 'quillmere 0.0.9'; exit 0;; esac\n"
           "  echo \"quillmere: cannot replay $3: it was recorded by version X and this is 0.0.9\" >&2\n"
           "  exit 2\nfi\nexec '" +
           real + "' \"$@\"\n"},
      {"another version whose complaint names the record",
       "if [ -e '" + flag +
           "' ]; then\n  case \"$1\" in --version) echo 'quillmere 0.0.9'; exit 0;; esac\n"
           "  echo \"quillmere: cannot replay $3: the record's data is damaged\" >&2\n"
           "  exit 2\nfi\nexec '" +
           real + "' \"$@\"\n"},
  };
  for (const Case& c : cases) {
    fs::remove(flag);
    const std::string game = Script("game", c.script);
    const std::string base = Postgres::Get().NewDatabase();
    BoardServer server(base, {{"game", game}});
    std::ofstream(flag) << "1";
    const std::string ann = server.NewPlayer("Ann");
    const auto [ticket, seed] = server.NewTicket(ann);
    const Http h = server.SendAndWait(ann, ticket, HonestRecord(seed));
    EXPECT_EQ(h.status, 503) << c.what << ": " << h.body;
    EXPECT_EQ(Count(base, "refused_runs"), 0) << c.what;
    EXPECT_EQ(Count(base, "tickets WHERE used_at IS NOT NULL"), 0) << c.what;
  }
}

}  // namespace
}  // namespace qm::boardtest
