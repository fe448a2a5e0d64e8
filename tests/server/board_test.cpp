// The world board through HTTP, against a real PostgreSQL and the real
// server, whose verifiers replay with the real game.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "BoardFixture.h"
#include "game/records/RunRecord.h"
#include "platform/core/Application.h"
#include "platform/services/WorldBoard.h"
#include "server/Database.h"

namespace qm::boardtest {
namespace {

using nlohmann::json;

class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    Postgres& pg = Postgres::Get();
    ASSERT_TRUE(pg.error().empty()) << pg.error();
    db = pg.NewDatabase();
    ASSERT_FALSE(db.empty());
  }
  std::string db;
};

std::optional<RunRecord> Decoded(const std::string& bytes) {
  std::string why;
  return RunRecord::Decode(bytes, why);
}

TEST_F(Board, AnHonestRunIsRankedAtTheDistanceItsReplayMeasured) {
  BoardServer server(db);
  const std::string ann = server.NewPlayer("Ann"), bob = server.NewPlayer("Bob");
  const auto [ticket, seed] = server.NewTicket(ann);
  const std::string record = HonestRecord(seed);
  ASSERT_FALSE(record.empty());
  const auto claim = Decoded(record);
  ASSERT_TRUE(claim);
  ASSERT_GT(claim->distanceCm, 300u) << "the rhythm should carry the run a few metres";

  // The send is queued at once; the verdict is asked for.
  const Http sent = server.SendRun(ann, ticket, record);
  ASSERT_EQ(sent.status, 202) << sent.body;
  EXPECT_EQ(sent.json()["state"], "queued");
  Http h = server.Verdict(ann, sent);
  ASSERT_EQ(h.status, 200) << h.body;
  EXPECT_EQ(h.json()["state"], "ranked");
  EXPECT_DOUBLE_EQ(h.json()["distance_m"].get<double>(), claim->distanceCm / 100.0);
  EXPECT_EQ(h.json()["rank"], 1);
  const long long run = h.json()["run"];
  EXPECT_EQ(run, sent.json()["run"]) << "the queued run keeps its number once ranked";

  // The answer was lost, say: the same run sent again is answered alike and counted once.
  h = server.SendRun(ann, ticket, record);
  EXPECT_EQ(h.status, 200) << h.body;
  EXPECT_EQ(h.json()["run"], run);
  EXPECT_EQ(h.json()["again"], true);
  EXPECT_EQ(Count(db, "runs"), 1);
  // Only its sender may ask for a run's verdict.
  EXPECT_EQ(server.Get("/v1/runs/" + std::to_string(run), bob).status, 404);

  // Bob's shorter run ranks below, and each sees himself and his neighbours.
  const auto [ticketB, seedB] = server.NewTicket(bob);
  const std::string shorter = HonestRecord(seedB, 5, 40);
  ASSERT_FALSE(shorter.empty());
  ASSERT_LT(Decoded(shorter)->distanceCm, claim->distanceCm);
  ASSERT_EQ(server.SendAndWait(bob, ticketB, shorter).status, 200);

  const json board = server.Get("/v1/boards/best_distance", bob).json();
  ASSERT_EQ(board["top"].size(), 2u) << board.dump();
  EXPECT_EQ(board["top"][0]["name"], "Ann");
  EXPECT_EQ(board["top"][0]["you"], false);
  EXPECT_EQ(board["top"][1]["name"], "Bob");
  EXPECT_EQ(board["you"]["rank"], 2);
  ASSERT_EQ(board["around"].size(), 2u);
  EXPECT_EQ(board["around"][0]["name"], "Ann");
  EXPECT_EQ(board["around"][1]["you"], true);
  // Without a player it is the top alone.
  EXPECT_TRUE(server.Get("/v1/boards/best_distance").json()["you"].is_null());

  // Anyone may fetch a ranked run's record, byte for byte.
  h = server.Get("/v1/runs/" + std::to_string(run) + "/record");
  EXPECT_EQ(h.status, 200);
  EXPECT_EQ(h.body, record);
  EXPECT_EQ(server.Get("/v1/runs/999999/record").status, 404);

  // The log has a line a request and never a secret.
  const std::string log = server.ReadLog();
  EXPECT_NE(log.find("POST /v1/runs 202"), std::string::npos) << log;
  EXPECT_EQ(log.find(ann.substr(ann.find(':') + 1)), std::string::npos);
}

TEST_F(Board, WhatItCannotProveIsRefusedWithItsReasonAndNeverRanked) {
  BoardServer server(db, {{"maxRecordBytes", 16384}});
  const std::string ann = server.NewPlayer("Ann"), bob = server.NewPlayer("Bob");
  const auto [t1, seed1] = server.NewTicket(ann);
  const std::string honest = HonestRecord(seed1);
  const auto [t2, seed2] = server.NewTicket(ann);
  const std::string honest2 = HonestRecord(seed2);
  ASSERT_FALSE(honest.empty());
  ASSERT_FALSE(honest2.empty());
  std::string mission = honest;
  {
    auto r = Decoded(honest);
    r->mode = LevelMode::EasyMission;
    mission = r->Encode();
  }
  const std::string wrongSecret = ann.substr(0, ann.size() - 4) + "0000";

  struct Case {
    const char* what;
    std::string auth, ticket, body;
    int status;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a forged distance", ann, t1, Edited(honest, 1000, false), 422, "the replay differs"},
      {"the same ticket again", ann, t1, honest, 409, "used already"},
      {"an edited input", ann, t2, Edited(honest2, 0, true), 422, "the replay differs"},
      {"another version", ann, server.NewTicket(ann).first, Edited(honest, 0, false, "0.0.1"), 422, "version 0.0.1"},
      {"a truncated record", ann, server.NewTicket(ann).first, honest.substr(0, honest.size() / 2), 422,
       "cannot be read"},
      {"a mission run", ann, server.NewTicket(ann).first, mission, 422, "only endless runs"},
      {"another course", ann, server.NewTicket(ann).first, honest, 422, "another course"},
      {"a wrong secret", wrongSecret, server.NewTicket(ann).first, honest, 401, "wrong secret"},
      {"another player's ticket", bob, server.NewTicket(ann).first, honest, 403, "not this player's"},
      {"no ticket", ann, "", honest, 400, "X-Ticket"},
      {"a huge body", ann, server.NewTicket(ann).first, std::string(200000, 'x'), 413, ""},
  };
  for (const Case& c : cases) {
    const Http h = server.SendAndWait(c.auth, c.ticket, c.body);
    EXPECT_EQ(h.status, c.status) << c.what << ": " << h.body;
    EXPECT_NE(h.body.find(c.reason), std::string::npos) << c.what << ": " << h.body;
  }
  EXPECT_EQ(Count(db, "runs"), 0);
  EXPECT_EQ(Count(db, "best_runs"), 0);
  // The six refused for what they hold are kept for review.
  EXPECT_EQ(Count(db, "refused_runs"), 6);
  EXPECT_TRUE(server.Get("/v1/boards/best_distance").json()["top"].empty());
}

TEST_F(Board, ARunSentSoonerThanItCouldBePlayedIsRefused) {
  BoardServer server(db, {{"realTimeShare", 1.0}});
  const std::string ann = server.NewPlayer("Ann");
  const auto [ticket, seed] = server.NewTicket(ann);
  const std::string record = HonestRecord(seed);
  ASSERT_GT(Decoded(record)->steps, 50u * 4) << "a run of some seconds";
  const Http h = server.SendRun(ann, ticket, record);
  EXPECT_EQ(h.status, 422) << h.body;
  EXPECT_NE(h.body.find("after its ticket"), std::string::npos) << h.body;
  EXPECT_EQ(Count(db, "runs"), 0);
}

TEST_F(Board, RunsWaitInTheQueueForAVerifierOfTheirOwnAndAFullQueueAsksToComeBack) {
  // A server that only queues: the verifiers run as processes of their own.
  BoardServer server(db, {{"verifiers", 0}, {"verifierQueue", 2}, {"runsPerMinutePerPlayer", 5}});
  std::vector<std::string> players;
  std::vector<std::pair<std::string, std::string>> runs;
  for (int i = 0; i < 3; ++i) {
    players.push_back(server.NewPlayer("Racer " + std::to_string(i)));
    const auto [t, seed] = server.NewTicket(players.back());
    runs.emplace_back(t, HonestRecord(seed, 40 + 9 * i, 25));
  }
  std::vector<Http> sent;
  for (int i = 0; i < 3; ++i) sent.push_back(server.SendRun(players[i], runs[i].first, runs[i].second));
  EXPECT_EQ(sent[0].status, 202) << sent[0].body;
  EXPECT_EQ(sent[1].status, 202) << sent[1].body;
  EXPECT_EQ(sent[2].status, 429) << "two runs wait, the most the queue holds: " << sent[2].body;
  EXPECT_TRUE(sent[2].headers.count("Retry-After"));
  // Nobody verifies yet: the runs wait, and say so.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(server.Get("/v1/runs/" + std::to_string(sent[0].json()["run"].get<long long>()), players[0]).status, 202);
  EXPECT_EQ(server.Get("/v1/health").json()["waiting"], 2);

  // Two verifiers apart take them, each run once.
  BoardServer v1(db, {}, true, BoardServer::Role::Verifier), v2(db, {}, true, BoardServer::Role::Verifier);
  for (int i = 0; i < 2; ++i) {
    const Http h = server.Verdict(players[i], sent[i]);
    EXPECT_EQ(h.status, 200) << h.body;
    EXPECT_EQ(h.json()["state"], "ranked") << h.body;
  }
  EXPECT_EQ(Count(db, "runs"), 2);
  EXPECT_EQ(server.Get("/v1/health").json()["waiting"], 0);
  // The third, sent again, now finds room.
  EXPECT_EQ(server.SendAndWait(players[2], runs[2].first, runs[2].second).status, 200);

  // A player's sends are limited per minute, whatever they hold.
  int limited = 0;
  for (int i = 0; i < 6; ++i) limited += server.SendRun(players[0], runs[0].first, "junk").status == 429;
  EXPECT_GE(limited, 1);
}

TEST_F(Board, AVerifierKilledMidReplayLeavesItsRunToAnotherOnceTheLeaseRunsOut) {
  BoardServer server(db, {{"verifiers", 0}});
  const std::string ann = server.NewPlayer("Ann");
  const auto [ticket, seed] = server.NewTicket(ann);
  const std::string record = HonestRecord(seed);
  const Http sent = server.SendRun(ann, ticket, record);
  ASSERT_EQ(sent.status, 202) << sent.body;
  const std::string id = std::to_string(sent.json()["run"].get<long long>());
  const nlohmann::json lease = {{"verifierSeconds", 60}, {"verifierLeaseSeconds", 63}};
  {
    BoardServer doomed(db, lease, true, BoardServer::Role::Verifier);
    // Killed as soon as it holds the run, long before its replay is done.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Count(db, "run_queue WHERE state = 'verifying'") == 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    doomed.Kill();
  }
  ASSERT_EQ(Count(db, "run_queue WHERE state = 'verifying'"), 1);
  // The lease is cut short here rather than waited out.
  ASSERT_TRUE(Exec(db, "UPDATE run_queue SET lease_until = now() + interval '2 seconds'"));
  BoardServer next(db, lease, true, BoardServer::Role::Verifier);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(server.Get("/v1/runs/" + id, ann).status, 202) << "the lease still holds";
  const Http h = server.Verdict(ann, sent);
  EXPECT_EQ(h.status, 200) << h.body;
  EXPECT_EQ(Count(db, "runs"), 1);
  EXPECT_EQ(Count(db, "run_queue WHERE attempts = 2 AND state = 'ranked'"), 1);
}

TEST_F(Board, RanksAndNeighboursHoldAmongThousandsWithTiesAsBestsMoveBetweenMetres) {
  BoardServer server(db);
  ASSERT_TRUE(FillBoard(db, 5000));
  const std::string ann = server.NewPlayer("Ann");
  // What a count of every row says: the rank, and the order ties are broken in.
  auto naive = [&](const nlohmann::json& row) {
    return Count(db, "best_runs WHERE distance_cm > " +
                         std::to_string(std::llround(row["distance_m"].get<double>() * 100))) +
           1;
  };
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A short run, then a longer one: Ann's best moves to another metre.
    const auto [ticket, seed] = server.NewTicket(ann);
    const std::string record = attempt == 0 ? HonestRecord(seed, 5, 40) : HonestRecord(seed);
    ASSERT_EQ(server.SendAndWait(ann, ticket, record).status, 200);
    const json board = server.Get("/v1/boards/best_distance", ann).json();
    ASSERT_TRUE(board["you"].is_object()) << board.dump();
    EXPECT_EQ(board["you"]["rank"], naive(board["you"]));
    ASSERT_EQ(board["around"].size(), 5u) << board.dump();
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(board["around"][i]["rank"], naive(board["around"][i])) << i;
      if (i > 0) {
        EXPECT_GE(board["around"][i - 1]["distance_m"].get<double>(), board["around"][i]["distance_m"].get<double>());
      }
    }
    EXPECT_EQ(board["around"][2]["you"], true);
    ASSERT_EQ(board["top"].size(), 10u);
    EXPECT_EQ(board["top"][0]["rank"], 1);
    // The metres' counts add up to the board.
    EXPECT_EQ(Count(db, "best_runs"), 5001);
    EXPECT_EQ(Count(db, "rank_metres WHERE players < 0"), 0);
    EXPECT_TRUE(Exec(db,
                     "DO $$ BEGIN IF (SELECT sum(players) FROM rank_metres) <> (SELECT count(*) FROM best_runs) "
                     "THEN RAISE 'off'; END IF; END $$"));
  }
}

TEST_F(Board, TheSchemaIsMadeOnceAndANewerOneStopsTheServer) {
  {
    BoardServer first(db);
    BoardServer second(db);  // on a schema already made
    EXPECT_EQ(second.Get("/v1/health").status, 200);
  }
  EXPECT_EQ(Count(db, "board_schema"), 1);
  {
    BoardServer server(db);
    server.Stop();
  }
  // A schema from a newer server: this one does not guess at it.
  ASSERT_TRUE(Exec(db, "UPDATE board_schema SET version = 99"));
  BoardServer newer(db, {}, /*mustStart=*/false);
  EXPECT_FALSE(newer.started());
  EXPECT_NE(newer.ReadLog().find("newer than this server's " + std::to_string(board::Database::SchemaVersion())),
            std::string::npos)
      << newer.ReadLog();
}

TEST_F(Board, NamesAreOnePlayersWhateverTheirCase) {
  {
    BoardServer server(db);
    server.NewPlayer("Ann");
    for (const char* same : {"Ann", "ANN", "aNn"}) {
      const Http h = server.Post("/v1/players", json{{"name", same}}.dump());
      EXPECT_EQ(h.status, 409) << same << ": " << h.body;
      EXPECT_NE(h.body.find("is taken"), std::string::npos) << h.body;
    }
    EXPECT_EQ(server.Post("/v1/players", json{{"name", "Anne"}}.dump()).status, 201);
  }
  // A board from before the rule, where two players took one name: the later
  // one is told apart by a tag when the server moves the schema on.
  ASSERT_TRUE(Exec(db, "DROP INDEX players_name_once"));
  ASSERT_TRUE(Exec(db, "UPDATE players SET name = 'ANN' WHERE name = 'Anne'"));
  ASSERT_TRUE(Exec(db, "UPDATE board_schema SET version = 2"));
  BoardServer server(db);
  EXPECT_EQ(Count(db, "players WHERE name = 'Ann'"), 1);
  EXPECT_EQ(Count(db, "players WHERE name LIKE 'ANN-____'"), 1);
}

TEST_F(Board, AMismatchNamesWhatDiffers) {
  BoardServer server(db);
  const std::string ann = server.NewPlayer("Ann");
  const auto [ticket, seed] = server.NewTicket(ann);
  std::string why;
  std::optional<RunRecord> r = RunRecord::Decode(HonestRecord(seed), why);
  ASSERT_TRUE(r) << why;
  const uint32_t diamonds = r->diamonds;
  r->diamonds += 40;
  const Http h = server.SendAndWait(ann, ticket, r->Encode());
  EXPECT_EQ(h.status, 422) << h.body;
  EXPECT_NE(
      h.body.find("claims " + std::to_string(diamonds + 40) + " diamonds and replays to " + std::to_string(diamonds)),
      std::string::npos)
      << h.body;
  EXPECT_EQ(h.body.find(" m and replays to"), std::string::npos) << "the distance is the same: " << h.body;
}

}  // namespace
}  // namespace qm::boardtest
