// Saves as the game finds them after years of play, a hand edit or a full
// disk: values that cannot be right are replaced and named, counters stop at
// their top, dates stay readable, and a save that cannot be written is still
// played, with the player told.

#include <fstream>

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

class SavedValues : public GameRun {
 protected:
  // A first launch that accepts the consent: the save exists afterwards.
  void FirstLaunch() {
    std::string script = WriteScript("first.txt", kToMain);
    ASSERT_EQ(ExitCode(Run("--seconds 1.5 --input '" + script + "'")), 0);
  }
  // One short swing from the main screen, then the game-over panel.
  RunResult OneRun(const std::string& extra = "") {
    std::string script = WriteScript("run.txt", "1 hold\n1.6 release\n");
    return Run("--seed 3 --seconds 8 --input '" + script + "' " + extra);
  }
};

TEST_F(SavedValues, NonsenseIsReplacedWithAWarningNamingTheKey) {
  FirstLaunch();
  SetPrefAs("CoinBalance", "int", "-5");
  SetPrefAs("PlayTime", "float", "-3");
  SetPrefAs("MissionLives", "int", "-2");
  SetPrefAs("AudioMuteSfx", "int", "7");
  RunResult r = Run("--seconds 1");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  for (const char* key : {"\"CoinBalance\" (-5)", "\"PlayTime\" (-3)", "\"MissionLives\" (-2)", "\"AudioMuteSfx\" (7)"})
    EXPECT_NE(r.output.find(key), std::string::npos) << key << "\n" << r.output;
  EXPECT_EQ(StoredInt("CoinBalance"), 0);
  EXPECT_EQ(StoredInt("MissionLives"), 3);
}

TEST_F(SavedValues, ConsentThatIsNeitherYesNorNoAsksAgain) {
  FirstLaunch();
  SetPrefAs("GDPRAccept", "int", "2");
  RunResult r = Run("--seconds 1");
  EXPECT_NE(r.output.find("\"GDPRAccept\" (2)"), std::string::npos) << r.output;
  EXPECT_EQ(r.summary["screen"], "GDPR") << r.summary.dump();
}

TEST_F(SavedValues, ABestDistanceThatIsNotANumberCanBeBeaten) {
  FirstLaunch();
  SetPrefAs("BestDistance", "float", "NULL");  // a NaN is kept as NULL
  {
    // SetPrefAs binds a float: put the NULL in by hand.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/prefs.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "UPDATE prefs SET value = NULL WHERE key = 'BestDistance'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  RunResult r = OneRun();
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_NE(r.output.find("\"BestDistance\""), std::string::npos) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  EXPECT_GT(StoredFloat("BestDistance"), 0.0) << "the run's distance is the new best";
}

TEST_F(SavedValues, CountersStopAtTheirTop) {
  FirstLaunch();
  SetPrefAs("AttemptCount", "int", "2147483647");
  RunResult r = OneRun();
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  EXPECT_EQ(StoredInt("AttemptCount"), 2147483647);
  EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
}

TEST_F(SavedValues, AMissionDateFromYearOneCatchesUpAtOnce) {
  FirstLaunch();
  SetPrefAs("NextDailyMissionsRegenDateTime", "text", "-9223372036854775808");  // 0001-01-01, local kind
  RunResult r = Run("--seconds 0.5 --clock 2026-06-01T12:00:00");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  const long long stored = std::atoll(StoredText("NextDailyMissionsRegenDateTime").c_str());
  const long long ticks = stored & ((1LL << 62) - 1);
  // 2026-06-01 is about 6.39e17 ticks after year 1: the date lies ahead again.
  EXPECT_GT(ticks, 639000000000000000LL) << StoredText("NextDailyMissionsRegenDateTime");
}

TEST_F(SavedValues, DatesAtTheEndOfTheCalendarStayReadable) {
  for (int launch = 0; launch < 2; ++launch) {
    RunResult r = Run("--seconds 0.5 --clock 9999-12-31T23:59:59");
    ASSERT_EQ(ExitCode(r), 0) << r.output;
    EXPECT_EQ(r.output.find("is not readable"), std::string::npos) << "launch " << launch << "\n" << r.output;
  }
}

TEST_F(SavedValues, AnEmptySaveFileIsSaidNotSilent) {
  std::ofstream(dir + "/prefs.sqlite3").close();
  RunResult r = Run("--seconds 0.5");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_NE(r.output.find("is empty (a file of no bytes)"), std::string::npos) << r.output;
}

TEST_F(SavedValues, ASaveThatCannotBeWrittenIsStillPlayedAndSaidSo) {
  FirstLaunch();
  SetPrefAs("CoinBalance", "int", "777");
  // Its journal cannot be made (a folder is in the way): the file reads, but
  // nothing can be written, as on a read-only folder or a full disk.
  std::filesystem::create_directory(dir + "/prefs.sqlite3-wal");
  RunResult r = OneRun("--screenshot '" + dir + "/notice.png@0.5'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_NE(r.output.find("Progress is not being saved"), std::string::npos) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 1u) << "consent was read: the run is played" << r.summary.dump();
  std::filesystem::remove(dir + "/prefs.sqlite3-wal");
  EXPECT_EQ(StoredInt("CoinBalance"), 777) << "the file is left as it was";
  EXPECT_LE(StoredInt("AttemptCount"), 0) << "nothing of the run was written";
}

TEST_F(SavedValues, ALogFileThatCannotBeOpenedIsSaid) {
  std::filesystem::create_directory(dir + "/quillmere.log");
  RunResult r = Run("--seconds 0.5");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_NE(r.output.find("cannot write the log file"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// The chest's diamonds fly to the balance and are credited as they land;
// they are kept in the save with the chest's booking until then, so that a
// quit on the chest screen, or a game stopped dead, still pays them.
TEST_F(SavedValues, AChestsDiamondsArePaidOnceWhateverStopsTheFlight) {
  auto chestDue = [&] {
    std::filesystem::remove_all(dir + "/prefs.sqlite3");
    SetPref("GDPRAccept", 1);
    SetPrefAs("NextDailyUnlockDateTime", "text", "-8584343812854775808");  // 2026-01-01: due
  };
  std::string script = WriteScript("chest.txt", "6 tap ChestButton\n");
  const std::string run = "--seed 4 --clock 2027-01-02T10:00:00 --input '" + script + "' --seconds ";
  chestDue();
  RunResult flown = Run(run + "16");
  ASSERT_EQ(ExitCode(flown), 0) << flown.output;
  const int prize = StoredInt("CoinBalance");
  ASSERT_GT(prize, 0) << "landed and credited";
  EXPECT_EQ(StoredInt("PendingChestDiamonds"), 0);
  // Closed with the lid open and the diamonds not yet flown.
  chestDue();
  RunResult quit = Run(run + "9");
  ASSERT_EQ(ExitCode(quit), 0) << quit.output;
  EXPECT_EQ(quit.summary["screen"], "DailyReward");
  EXPECT_EQ(StoredInt("CoinBalance"), prize);
  // Stopped dead before they flew: the next start pays them, once.
  std::filesystem::remove_all(dir + "/prefs.sqlite3");
  SetPref("GDPRAccept", 1);
  SetPref("CoinBalance", 5);
  SetPref("PendingChestDiamonds", 30);
  RunResult next = Run("--seconds 1");
  ASSERT_EQ(ExitCode(next), 0) << next.output;
  EXPECT_NE(next.output.find("the 30 diamonds of a chest opened before the game stopped are credited"),
            std::string::npos)
      << next.output;
  EXPECT_EQ(StoredInt("CoinBalance"), 35);
  EXPECT_EQ(StoredInt("PendingChestDiamonds"), 0);
  RunResult again = Run("--seconds 1");
  EXPECT_EQ(StoredInt("CoinBalance"), 35) << "once";
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// Back on the day's chest is a no thanks: the chest stays away until the
// next run has ended, instead of coming up again two seconds later.
TEST_F(SavedValues, BackOnTheDaysChestHoldsItOffUntilTheNextRunHasEnded) {
  SetPref("GDPRAccept", 1);
  SetPrefAs("NextDailyUnlockDateTime", "text", "-8584343812854775808");  // 2026-01-01: due
  std::string script = WriteScript("back.txt", "6 back\n12 hold\n12.6 release\n22 tap ContinueButton\n");
  const std::string run = "--seed 3 --clock 2027-01-02T10:00:00 --input '" + script + "' --seconds ";
  RunResult held = Run(run + "11.5");
  ASSERT_EQ(ExitCode(held), 0) << held.output;
  EXPECT_EQ(held.summary["screen"], "Main") << "held off after back";
  EXPECT_LE(StoredInt("ChestsUnlocked"), 0) << "and still closed";
  std::filesystem::remove_all(dir + "/prefs.sqlite3");
  SetPref("GDPRAccept", 1);
  SetPrefAs("NextDailyUnlockDateTime", "text", "-8584343812854775808");
  RunResult after = Run(run + "27");
  ASSERT_EQ(ExitCode(after), 0) << after.output;
  ASSERT_EQ(after.summary["runs"].size(), 1u) << after.summary.dump();
  EXPECT_EQ(after.summary["screen"], "DailyReward") << "offered again once a run has ended";
}

}  // namespace
}  // namespace qm::scenario
