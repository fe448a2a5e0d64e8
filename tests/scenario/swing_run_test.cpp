// A whole run, headless: consent already given, a scripted hold and release,
// then nothing: the player swings forward, lets go and falls into the water.

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

TEST_F(GameRun, ASwingEndsInTheWaterAndTheNextRunStartsFromTheSamePlace) {
  // A fixed clock keeps the daily chest from being offered between the runs.
  const std::string clock = "--clock 2030-06-01T12:00:00 ";
  ASSERT_EQ(Run(clock + "--frames 2").status, 0) << "first launch creates the store";
  SetPref("GDPRAccept", 1);
  std::string script = WriteScript("swing.txt",
                                   "# one swing, then let go for good\n"
                                   "1.5 hold\n"
                                   "2.4 release\n"
                                   "9 tap ContinueButton\n"
                                   "# the same swing again, 500 fixed steps later\n"
                                   "11.5 hold\n"
                                   "12.4 release\n");
  RunResult r = Run(clock + "--seed 7 --seconds 20 --input '" + script + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(r.summary.is_object()) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 2u) << r.summary.dump();
  const auto& first = r.summary["runs"][0];
  const auto& second = r.summary["runs"][1];
  EXPECT_GT(first["distance_m"].get<double>(), 0.0);
  EXPECT_EQ(first["ended"], "Drowned");
  EXPECT_EQ(second["ended"], "Drowned");
  // Same start, same origin of distance, same swing: the same distance.
  EXPECT_EQ(second["distance_m"], first["distance_m"]);
  EXPECT_EQ(r.summary["frames"], 1200);
  EXPECT_EQ(r.summary["screen"], "GameOver");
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
