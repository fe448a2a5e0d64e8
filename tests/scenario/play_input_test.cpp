// Presses where no run can be, presses too short or too early, and back in
// the middle of a run, played through the game as a player meets them: each
// ends in a run that can be played, never in a character lost behind a menu.

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

TEST_F(GameRun, AHoldOnTheSettingsScreenIsNoRunAndTheMainScreenStillStartsOne) {
  std::string script = WriteScript("settings.txt", std::string(kToMain) +
                                                       "2.0 tap SettingsButton\n"
                                                       "3 hold\n"
                                                       "3.8 release\n"
                                                       "6 tap BackButton\n"
                                                       "8 hold\n"
                                                       "8.4 release\n");
  RunResult r = Run("--seed 5 --seconds 16 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  EXPECT_GE(r.summary["runs"][0]["started_at"].get<double>(), 8.0) << r.summary.dump();
  EXPECT_NE(r.summary["runs"][0]["ended"], "running") << r.summary.dump();
  EXPECT_EQ(StoredInt("AttemptCount"), 1);
}

TEST_F(GameRun, AShortFirstPressStillLetsGo) {
  for (const char* release : {"2.02", "2.05", "2.1"}) {
    std::filesystem::remove_all(dir + "/prefs.sqlite3");
    std::string script = WriteScript("short.txt", std::string(kToMain) + "2.0 hold\n" + release + " release\n");
    RunResult r = Run("--seed 5 --seconds 30 --input '" + script + "'");
    ASSERT_EQ(ExitCode(r), 0) << r.output;
    ASSERT_EQ(r.summary["runs"].size(), 1u) << release << r.summary.dump();
    EXPECT_NE(r.summary["runs"][0]["ended"], "running") << "released at " << release << ": " << r.summary.dump();
    EXPECT_GE(r.summary["runs"][0]["distance_m"].get<double>(), 0.0) << r.summary.dump();
  }
}

TEST_F(GameRun, APressInTheFadeIntoTheMainScreenStartsTheRunOrIsIgnored) {
  std::string script = WriteScript("fade.txt",
                                   "1 tap AcceptToggle\n"
                                   "2 tap PlayButton\n"
                                   "2.1 hold\n"
                                   "2.9 release\n"
                                   "12 tap ContinueButton\n"
                                   "14 hold\n"
                                   "14.8 release\n");
  RunResult r = Run("--seed 5 --seconds 24 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 2u) << r.summary.dump();
  for (const auto& run : r.summary["runs"]) EXPECT_NE(run["ended"], "running") << r.summary.dump();
}

TEST_F(GameRun, BackInARunLeavesItAndTheNextHoldPlaysAgain) {
  std::string script = WriteScript("back.txt", std::string(kToMain) +
                                                   "2.0 hold\n"
                                                   "2.6 release\n"
                                                   "3 back\n"
                                                   "5 hold\n"
                                                   "5.5 release\n");
  RunResult r = Run("--seed 5 --seconds 14 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 2u) << r.summary.dump();
  EXPECT_EQ(r.summary["runs"][0]["ended"], "Left") << r.summary.dump();
  EXPECT_NE(r.summary["runs"][1]["ended"], "running") << r.summary.dump();
  EXPECT_EQ(r.summary["screen"], "GameOver") << r.summary.dump();
}

// Back with the rope still held: the press that held it starts nothing on
// the main screen, however long it is kept down; the next press plays.
TEST_F(GameRun, BackWhileTheRopeHoldsSpendsThePress) {
  std::string script = WriteScript("held.txt", std::string(kToMain) +
                                                   "2.0 hold\n"
                                                   "3.2 back\n"
                                                   "7 release\n"
                                                   "8 hold\n"
                                                   "8.6 release\n");
  RunResult r = Run("--seed 5 --seconds 16 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 2u) << r.summary.dump();
  EXPECT_EQ(r.summary["runs"][0]["ended"], "Left") << r.summary.dump();
  EXPECT_GE(r.summary["runs"][1]["started_at"].get<double>(), 8.0) << r.summary.dump();
}

// The day's first chest comes due while QUIT? is open on the main screen: it
// waits for the answer, and comes up once NO is given.
TEST_F(GameRun, TheChestWaitsForTheAnswerToQuit) {
  for (bool answered : {false, true}) {
    std::filesystem::remove_all(dir + "/prefs.sqlite3");
    std::string script = WriteScript("quit.txt", std::string(kToMain) + "40 back\n" + (answered ? "100 back\n" : ""));
    RunResult r = Run("--seed 5 --seconds 104 --input '" + script + "'");
    ASSERT_EQ(ExitCode(r), 0) << r.output;
    EXPECT_EQ(r.summary["screen"], answered ? "DailyReward" : "Main") << answered << " " << r.summary.dump();
  }
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// The window loses focus (or is minimised) in a run: game time stands still
// until the next press after it comes back; on the main screen nothing stops.
TEST_F(GameRun, ARunStandsStillInTheBackgroundAndGoesOnAtTheNextPress) {
  struct Case {
    const char* away;
    const char* back;
  };
  for (Case c : {Case{"blur", "focus"}, Case{"minimise", "restore"}}) {
    std::filesystem::remove_all(dir + "/prefs.sqlite3");
    std::string script = WriteScript("pause.txt", std::string(kToMain) + "2.0 hold\n2.6 release\n3.0 " + c.away +
                                                      "\n5.0 " + c.back + "\n7.0 hold\n7.3 release\n");
    RunResult r = Run("--seed 5 --seconds 12 --input '" + script + "'");
    ASSERT_EQ(ExitCode(r), 0) << r.output;
    // Four seconds (3 to 7) stood still.
    EXPECT_NEAR(r.summary["game_time"].get<double>(), 8.0, 0.05) << c.away << r.summary.dump();
    EXPECT_NE(r.output.find("run paused"), std::string::npos) << c.away;
    EXPECT_NE(r.output.find("run resumed"), std::string::npos) << c.away;
    ASSERT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  }
  // Away and back on the main screen: no pause, time runs on.
  std::filesystem::remove_all(dir + "/prefs.sqlite3");
  std::string script = WriteScript("idle.txt", std::string(kToMain) + "2.0 blur\n3.0 focus\n");
  RunResult r = Run("--seed 5 --seconds 5 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_NEAR(r.summary["game_time"].get<double>(), 5.0, 0.05) << r.summary.dump();
  EXPECT_EQ(r.output.find("run paused"), std::string::npos);
}

}  // namespace
}  // namespace qm::scenario
