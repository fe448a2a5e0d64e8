// The daily missions through the game: the menu, a life lost and the same
// course again, a finish line reached by the bot on a short course, the
// bundle for the third, the refusals, the refill for an ad, the next day.

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

using P = nlohmann::json::json_pointer;

// Into the missions menu, EASY, one swing into the water; its panel is up by 9 s.
constexpr const char* kEasyIntoTheWater = "0.5 tap MissionsButton\n2 tap EasyMissionButton\n3.5 hold\n4.3 release\n";

class Missions : public GameRun {
 protected:
  void SetUp() override {
    GameRun::SetUp();
    SetPref("GDPRAccept", 1);
  }
};

TEST_F(Missions, ADeathCostsALifeAndTheNextTryIsTheSameCourse) {
  std::string script = WriteScript("die.txt", std::string(kEasyIntoTheWater) + "9 tap ContinueButton\n");
  const std::string clock = "--clock 2027-03-01T10:00:00";
  RunResult first =
      Run("--seed 3 " + clock + " --seconds 11 --input '" + script + "' --screenshot '" + dir + "/failed.png@8.5'");
  ASSERT_EQ(ExitCode(first), 0) << first.output;
  ASSERT_EQ(first.summary["runs"].size(), 1u) << first.summary.dump();
  EXPECT_EQ(first.summary["runs"][0]["ended"], "Drowned");
  EXPECT_EQ(first.summary["screen"], "DailyMissions") << "back on the missions menu";
  EXPECT_EQ(StoredInt("MissionLives"), 2);
  const int seed = StoredInt("DailyMissionSeed");
  // Another launch that day, with another random seed: the same course, one more life gone.
  RunResult second = Run("--seed 99 " + clock + " --seconds 11 --input '" + script + "'");
  ASSERT_EQ(second.summary["runs"].size(), 1u) << second.summary.dump();
  EXPECT_EQ(second.summary["runs"][0]["distance_m"], first.summary["runs"][0]["distance_m"]);
  EXPECT_EQ(second.summary["runs"][0]["diamonds"], first.summary["runs"][0]["diamonds"]);
  EXPECT_EQ(StoredInt("DailyMissionSeed"), seed);
  EXPECT_EQ(StoredInt("MissionLives"), 1);
  EXPECT_TRUE(std::filesystem::exists(dir + "/failed.png"));
}

// Back from a mission's start screen: the main screen's next run is on the
// main course, and its death costs no life and ends on the main game's panel.
TEST_F(Missions, BackFromAMissionsStartScreenPlaysTheMainCourse) {
  std::string script = WriteScript("back.txt",
                                   "0.5 tap MissionsButton\n2 tap EasyMissionButton\n3.5 back\n"
                                   "6 hold\n6.8 release\n");
  RunResult r = Run("--seed 3 --clock 2027-03-01T10:00:00 --seconds 14 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  EXPECT_EQ(r.summary["runs"][0]["ended"], "Drowned") << r.summary.dump();
  EXPECT_EQ(r.summary["screen"], "GameOver") << r.summary.dump();
  EXPECT_EQ(StoredInt("MissionLives"), 3) << "a run from the main screen is no mission";
}

// Back in a mission run costs its life, as a death would, and says so: the
// flow lands on the missions menu, whose footer names the life spent, not
// on the main screen.
TEST_F(Missions, BackInAMissionRunLandsOnTheMenuSayingALifeWasSpent) {
  std::string script =
      WriteScript("leave.txt", "0.5 tap MissionsButton\n2 tap EasyMissionButton\n3.5 hold\n4.0 back\n");
  RunResult r = Run("--seed 3 --clock 2027-03-01T10:00:00 --seconds 6 --input '" + script + "' --screenshot '" + dir +
                    "/left.png@5.9'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  EXPECT_EQ(r.summary["runs"][0]["ended"], "Left");
  EXPECT_EQ(r.summary["screen"], "DailyMissions") << r.summary.dump();
  EXPECT_EQ(StoredInt("MissionLives"), 2);
}

TEST_F(Missions, TheFinishLineCompletesAMissionOnceADay) {
  // A short easy course, so that the bot reaches its end.
  const std::string assets = AssetsWith("levels.json", P("/levels/EasyMission/levelLength"), 12);
  RunResult r = Run("--seed 5 --autoplay --seconds 60 --assets '" + assets + "'", "easy");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  ASSERT_GE(r.summary["runs"].size(), 1u) << r.summary.dump();
  const auto& runs = r.summary["runs"];
  size_t finished = 0;
  for (const auto& run : runs) finished += run["ended"] == "Finished";
  ASSERT_EQ(finished, 1u) << r.summary.dump();
  EXPECT_EQ(runs.back()["ended"], "Finished") << "no mission run after the completion: EASY is refused";
  const auto& botRuns = r.summary["autoplay"]["runs"];
  ASSERT_EQ(botRuns.size(), runs.size()) << r.summary.dump();
  EXPECT_GE(botRuns.back()["distance_m"].get<double>(), 12.0) << "the bot's record keeps the finished run's distance";
  EXPECT_EQ(StoredInt("EasyMissionCompletionMark"), StoredInt("DailyMissionSeed"));
  EXPECT_EQ(StoredInt("MissionLives"), 3 - static_cast<int>(runs.size() - 1)) << "only the deaths cost lives";
  EXPECT_EQ(r.summary["screen"], "DailyMissions");
}

TEST_F(Missions, TheThirdCompletionGivesTheBundle) {
  const std::string assets = AssetsWith("levels.json", {{P("/levels/EasyMission/levelLength"), 10},
                                                        {P("/levels/MediumMission/levelLength"), 10},
                                                        {P("/levels/HardMission/levelLength"), 10}});
  RunResult r = Run("--seed 6 --autoplay --clock 2027-03-01T10:00:00 --seconds 90 --assets '" + assets + "'", "all");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  const int seed = StoredInt("DailyMissionSeed");
  EXPECT_EQ(StoredInt("EasyMissionCompletionMark"), seed) << r.summary.dump();
  EXPECT_EQ(StoredInt("MediumMissionCompletionMark"), seed);
  EXPECT_EQ(StoredInt("HardMissionCompletionMark"), seed);
  // The bundle's 250 diamonds, and every run's own, the bundle run's too.
  int picked = 0;
  for (const auto& run : r.summary["runs"]) picked += run["diamonds"].get<int>();
  EXPECT_GT(r.summary["runs"].back()["diamonds"].get<int>(), 0) << r.summary.dump();
  EXPECT_EQ(StoredInt("CoinBalance"), 250 + picked) << r.summary.dump();
  // And the bundle's outfit and backpack, worn.
  EXPECT_NE(StoredInt("unlock_" + StoredText("CurrentCostume")), 0);
  EXPECT_NE(StoredText("CurrentCostume"), "costume.scout");
}

TEST_F(Missions, WithoutLivesTheMissionsRefuseAndAnAdRefillsThem) {
  // The day begins with a first look at the menu; then the lives run out.
  const std::string clock = " --clock 2027-03-01T10:00:00";
  Run("--seconds 2 --input '" + WriteScript("look.txt", "0.5 tap MissionsButton\n") + "'" + clock);
  SetPref("MissionLives", 0);
  std::string script = WriteScript("refill.txt",
                                   "0.5 tap MissionsButton\n"
                                   "2 tap EasyMissionButton\n"  // refused: no lives
                                   "3 tap HardMissionButton\n"
                                   "4 tap ReplenishLivesButton\n");
  RunResult r =
      Run("--ads always --seconds 14 --input '" + script + "' --screenshot '" + dir + "/out.png@2.5'" + clock);
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_TRUE(r.summary["runs"].empty()) << r.summary.dump();
  EXPECT_EQ(r.summary["screen"], "DailyMissions");
  EXPECT_EQ(StoredInt("MissionLives"), 3) << "the ad refilled them";
  // With three lives the refill is refused.
  std::string again = WriteScript("again.txt", "0.5 tap MissionsButton\n2 tap ReplenishLivesButton\n");
  RunResult r2 = Run("--ads always --seconds 9 --input '" + again + "'" + clock);
  EXPECT_FALSE(r2.summary["screen"].is_null()) << r2.output;
  EXPECT_EQ(r2.summary["screen"], "DailyMissions") << "no ad was shown";
  EXPECT_EQ(StoredInt("MissionLives"), 3);
}

TEST_F(Missions, TheNextDayBringsNewMissionsAndFullLives) {
  std::string script = WriteScript("die.txt", std::string(kEasyIntoTheWater) + "9 tap ContinueButton\n");
  Run("--seed 3 --clock 2027-03-01T10:00:00 --seconds 11 --input '" + script + "'");
  ASSERT_EQ(StoredInt("MissionLives"), 2);
  const int seed = StoredInt("DailyMissionSeed");
  RunResult next =
      Run("--seed 3 --clock 2027-03-02T10:00:00 --seconds 3 --input '" +
          WriteScript("menu.txt", "0.5 tap MissionsButton\n") + "' --screenshot '" + dir + "/menu.png@2.5'");
  ASSERT_EQ(ExitCode(next), 0) << next.output;
  EXPECT_EQ(StoredInt("MissionLives"), 3);
  EXPECT_NE(StoredInt("DailyMissionSeed"), seed) << "a new day, new courses";
}

}  // namespace
}  // namespace qm::scenario
