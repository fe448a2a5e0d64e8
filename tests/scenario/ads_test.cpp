// Every bonus an ad pays for, through the game: the card over everything,
// the diamonds' flight, the balance, and what happens without an ad.

#include <filesystem>

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

// A swing that picks up one diamond and drowns; its panel is up by 6 s.
constexpr const char* kRunWithADiamond = "2 hold\n2.8 release\n";

// Times in a script are seconds from launch, so the taps, the run's end, the ad and the
// `--seconds` limit have to be kept in step. The fixed seed and the fixed hold make the swing
// repeat, which the count of exactly one diamond below relies on.
TEST_F(GameRun, DoubleDiamondsWithAnAdShowsTheCardFliesAndDoubles) {
  std::string script =
      WriteScript("double.txt", std::string(kToMain) + kRunWithADiamond + "7 tap DoubleDiamondsButton\n");
  // The picture is taken at 9 s, two seconds after the tap, while the card is still up. Ending at
  // 17 s leaves room for the ad and the flight before the balance is read.
  RunResult r =
      Run("--seed 7 --ads always --seconds 17 --input '" + script + "' --screenshot '" + dir + "/card.png@9'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  // Asserted before the index below. A run that printed no summary leaves it null, whose "runs"
  // has size 0, so the test stops here with a message.
  ASSERT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  ASSERT_EQ(r.summary["runs"][0]["diamonds"], 1) << r.summary.dump();
  EXPECT_EQ(StoredInt("CoinBalance"), 2) << "the run's diamond, then the same again on landing";
  EXPECT_EQ(r.summary["screen"], "Main") << r.summary.dump();
  EXPECT_TRUE(std::filesystem::exists(dir + "/card.png"));
}

TEST_F(GameRun, WithoutAnAdTheButtonShakesAndNoThanksStillTakesTheDiamonds) {
  // One script serves both launches. The first ends at 8.5 s, before the tap at 9, and so shows
  // the panel after the refusal; the second runs to 11 s and gets past it.
  std::string script = WriteScript("never.txt", std::string(kToMain) + kRunWithADiamond +
                                                    "7 tap DoubleDiamondsButton\n"
                                                    "9 tap ContinueButton\n");
  RunResult r = Run("--seed 7 --ads never --seconds 8.5 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_EQ(r.summary["screen"], "GameOver") << "the panel stays";
  // The script starts with the consent and expects an empty balance, so the second launch needs a
  // folder without the first one's save.
  std::filesystem::remove_all(dir + "/prefs.sqlite3");
  RunResult taken = Run("--seed 7 --ads never --seconds 11 --input '" + script + "'");
  EXPECT_EQ(taken.summary["screen"], "Main") << taken.summary.dump();
  EXPECT_EQ(StoredInt("CoinBalance"), 1) << "the run's diamond, once: the refused double credited nothing";
}

TEST_F(GameRun, AnAdClosedBeforeItsEndPaysTheRunOnce) {
  std::string script = WriteScript("close.txt", std::string(kToMain) + kRunWithADiamond +
                                                    "7 tap DoubleDiamondsButton\n"
                                                    "9 tap AdCloseButton\n");
  RunResult r = Run("--seed 7 --ads always --seconds 13 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  // A full ad would give 1 + 1 = 2, as in the doubling test; 1 means the run's own diamond was
  // kept and the ad added nothing.
  EXPECT_EQ(StoredInt("CoinBalance"), 1);
  EXPECT_EQ(r.summary["screen"], "Main") << r.summary.dump();
}

// The window hidden or without focus for 20 s in the middle of a 5 s ad:
// the ad stands still while away and pays only once it has run its length
// with the player back.
TEST_F(GameRun, AnAdStandsStillWhileTheWindowIsAway) {
  for (const char* away : {"blur", "minimise"}) {
    const std::string back = std::string(away) == "blur" ? "focus" : "restore";
    // The ad opens at about 7 s and is left at 8, with some 4 s still to play. Back at 28, it ends
    // near 32, well inside the 40 s launch. Had it kept counting while away, it would be over near
    // 12 and the launch ending at 27 would already show 2.
    std::string script = WriteScript("away.txt", std::string(kToMain) + kRunWithADiamond +
                                                     "7 tap DoubleDiamondsButton\n"
                                                     "8 " +
                                                     away +
                                                     "\n"
                                                     "28 " +
                                                     back + "\n");
    // Both launches of both rounds share one folder, so each starts by dropping the save; a
    // balance carried over would spoil the counts.
    std::filesystem::remove_all(dir + "/prefs.sqlite3");
    RunResult still = Run("--seed 7 --ads always --seconds 27 --input '" + script + "'");
    ASSERT_EQ(ExitCode(still), 0) << still.output;
    EXPECT_EQ(StoredInt("CoinBalance"), 1) << away << ": not paid while away";
    std::filesystem::remove_all(dir + "/prefs.sqlite3");
    RunResult on = Run("--seed 7 --ads always --seconds 40 --input '" + script + "'");
    ASSERT_EQ(ExitCode(on), 0) << on.output;
    EXPECT_EQ(StoredInt("CoinBalance"), 2) << away << ": paid once back and run to its end";
  }
}

TEST_F(GameRun, BackOverAnAdClosesTheAd) {
  std::string script = WriteScript("back.txt", std::string(kToMain) + kRunWithADiamond +
                                                   "7 tap DoubleDiamondsButton\n"
                                                   "9 back\n");
  RunResult r = Run("--seed 7 --ads always --seconds 13 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_EQ(StoredInt("CoinBalance"), 1) << "closed early: the run's diamond once";
  EXPECT_EQ(r.summary["screen"], "Main") << r.summary.dump();
}

TEST_F(GameRun, AClaimedRewardOutfitIsUnlockedAndWorn) {
  std::string first = WriteScript("first.txt", kToMain);
  // This launch only stores the consent and ends. The second script can then hold at 1 s without
  // the opening taps, and the preference below is written while no game has the save open.
  ASSERT_EQ(ExitCode(Run("--seconds 1.5 --input '" + first + "'")), 0);
  SetPref("UnlockTargetDistProgress", 99);  // one metre short of the first outfit
  // May be "" if no outfit was stored yet, so the checks below ask both that the new name is not
  // empty and that it differs.
  const std::string before = StoredText("CurrentCostume");
  std::string script = WriteScript("claim.txt", "1 hold\n1.8 release\n7 tap ClaimOutfitButton\n");
  RunResult r = Run("--seed 7 --ads always --seconds 18 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  const std::string worn = StoredText("CurrentCostume");
  EXPECT_FALSE(worn.empty());
  EXPECT_NE(worn, before);
  // The key is built from the name just read, so the test holds whichever outfit is offered.
  EXPECT_EQ(StoredInt("unlock_" + worn), 1);
  EXPECT_EQ(StoredInt("UnlockTargetDistIndex"), 1) << "the next target";
}

}  // namespace
}  // namespace qm::scenario
