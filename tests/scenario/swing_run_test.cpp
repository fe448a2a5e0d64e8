// A whole run, headless: consent already given, a scripted hold and release,
// then nothing: the player swings forward, lets go and falls into the water.

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

TEST_F(GameRun, AHoldAndReleaseCoversDistanceAndEndsInTheWater) {
  ASSERT_EQ(Run("--frames 2").status, 0) << "first launch creates the store";
  SetPref("GDPRAccept", 1);
  std::string script = WriteScript("swing.txt",
                                   "# one swing, then let go for good\n"
                                   "0.5 hold\n"
                                   "1.6 release\n");
  RunResult r = Run("--seed 7 --seconds 9 --input '" + script + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(r.summary.is_object()) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  const auto& run = r.summary["runs"][0];
  EXPECT_GT(run["distance_m"].get<double>(), 0.0);
  EXPECT_EQ(run["ended"], "Drowned");
  EXPECT_EQ(r.summary["frames"], 540);
}

TEST_F(GameRun, AMalformedScriptStopsWithItsLine) {
  std::string script = WriteScript("bad.txt", "0.5 hold\nsoon release\n");
  RunResult r = Run("--frames 10 --input '" + script + "'");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
  EXPECT_TRUE(r.summary.is_null()) << "nothing ran";
}

TEST_F(GameRun, WithoutConsentHoldingDoesNothing) {
  std::string script = WriteScript("hold.txt", "0.5 hold\n3 release\n");
  RunResult r = Run("--seed 7 --seconds 4 --input '" + script + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.summary["runs"].size(), 0u) << r.summary.dump();
}

}  // namespace
}  // namespace qm::scenario
