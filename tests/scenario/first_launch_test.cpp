// A new player's first launch, played from a script and recorded; the
// recording played back gives the same game.

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

TEST_F(GameRun, FirstLaunchRecordedAndReplayed) {
  const std::string clock = "--clock 2030-06-01T12:00:00 --seed 2 --seconds 11 ";
  std::string script = WriteScript("first.txt",
                                   "1 tap AcceptToggle\n"
                                   "2 tap PlayButton\n"
                                   "3.5 hold\n"
                                   "4.4 release\n"
                                   "9 tap ContinueButton\n");
  std::string recording = dir + "/recorded.txt";
  RunResult first = Run(clock + "--input '" + script + "' --record '" + recording + "'");
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_EQ(first.summary["runs"].size(), 1u) << first.summary.dump();
  EXPECT_EQ(first.summary["runs"][0]["ended"], "Drowned");
  EXPECT_EQ(first.summary["screen"], "Main") << "CONTINUE leads back to the main screen";

  // The same game from the recording, on a fresh data folder.
  std::filesystem::remove_all(dir + "/prefs.sqlite3");
  std::filesystem::remove_all(dir + "/prefs.sqlite3-wal");
  std::filesystem::remove_all(dir + "/prefs.sqlite3-shm");
  RunResult replay = Run(clock + "--input '" + recording + "'");
  ASSERT_EQ(replay.status, 0) << replay.output;
  EXPECT_EQ(replay.summary["runs"], first.summary["runs"]);
  EXPECT_EQ(replay.summary["screen"], first.summary["screen"]);
}

}  // namespace
}  // namespace qm::scenario
