// The leaderboard's side of the game: a failed report is kept and made with
// the next one; the board fills its rows with the player's marked.

#include <gtest/gtest.h>

#include <filesystem>

#include "SharedStateSupport.h"
#include "game/services/LeaderboardManager.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/services/GameServices.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace qm {
namespace {

TEST(Leaderboard, AFailedReportIsMadeAgainWithTheNextAndTheBoardShowsIt) {
  test::TempFolder dir("qm-leaderboard");
  EngineLog::SetConsoleEnabled(false);
  const std::string folder = dir.path() + "/later";  // not there yet: nothing can be written
  LocalGameServices services(folder + "/board.sqlite3", "Me");
  services.standings = {{"Ann", 30}};
  Scene scene;
  auto& lb = scene.CreateObject("Leaderboard").AddComponent<LeaderboardManager>();
  lb.services = &services;
  SceneObject& panel = scene.CreateObject("Panel");
  lb.panel = &panel;
  for (int i = 0; i < 3; ++i) {
    SceneObject& row = scene.CreateObject("Row", &panel.transform());
    LeaderboardManager::Row r;
    r.root = &row;
    r.background = &row.AddComponent<Image>();
    r.rank = &scene.CreateObject("Rank", &row.transform()).AddComponent<Text>();
    r.name = &scene.CreateObject("Name", &row.transform()).AddComponent<Text>();
    r.score = &scene.CreateObject("Score", &row.transform()).AddComponent<Text>();
    lb.rows.push_back(r);
  }
  lb.playerRowColour = Color{0, 1, 0, 1};
  scene.RunStarts();
  EXPECT_FALSE(panel.activeSelf());

  lb.OnNewHighScore(42);
  EXPECT_EQ(lb.pendingScore(), 42) << "kept for the next report";
  std::filesystem::create_directories(folder);
  lb.OnNewHighScore(41);  // a later, lower report carries the kept one
  EXPECT_EQ(lb.pendingScore(), -1);

  lb.ShowLeaderBoard();
  EXPECT_TRUE(lb.IsShowing());
  EXPECT_EQ(lb.rows[0].name->text, "Me (YOU)");
  EXPECT_EQ(lb.rows[0].score->text, "42m");
  EXPECT_EQ(lb.rows[0].background->color, lb.playerRowColour);
  EXPECT_EQ(lb.rows[1].name->text, "Ann");
  EXPECT_FALSE(lb.rows[2].root->activeSelf()) << "no third row";
  lb.Close();
  EXPECT_FALSE(lb.IsShowing());
  EngineLog::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace qm

#include "FlowFixture.h"
#include "game/level/BestScoreMarker.h"

namespace qm {
namespace {

// What reaches the board from runs: a new best once, in whole metres; a run
// short of the best nothing.
class BestReports : public FlowFixture {};

TEST_F(BestReports, ANewBestIsReportedOnceAndAShorterRunNotAtAll) {
  Launch();
  std::vector<int> reported;
  settings->leaderboard.OnNewHighScore = [&](int s) { reported.push_back(s); };
  auto& marker = scene->CreateObject("Best").AddComponent<BestScoreMarker>();
  marker.settings = settings;
  Frames(1);
  auto run = [&](float worldDistance) {
    marker.ResetIndicator(true);
    marker.OnPlayerReachDistance(worldDistance, 0, 0.2f);
    marker.Save();
  };
  run(763.5f);  // 152.7 m
  EXPECT_EQ(reported, std::vector<int>{152});
  run(500);  // 100 m: short of the best
  EXPECT_EQ(reported, std::vector<int>{152});
  run(1000);  // 200 m
  EXPECT_EQ(reported, (std::vector<int>{152, 200}));
}

}  // namespace
}  // namespace qm
