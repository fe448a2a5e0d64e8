// The first metres teach: a player who holds and lets go in any steady
// rhythm gets through the gentle start (no hazard there needs more than the
// rhythm), and most such rhythms get past 30 m. The blocks after the start
// differ from course to course, so no blind rhythm is sure of all of them.

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

TEST_F(GameRun, ASteadyRhythmGetsThroughTheGentleStartAndMostPastThirtyMetres) {
  SetPref("GDPRAccept", 1);
  int past30 = 0, rhythms = 0;
  for (const char* rhythm : {"0.6,0.4", "0.7,0.7", "0.8,0.6", "0.9,0.5", "1.0,0.4", "1.2,0.5"}) {
    SCOPED_TRACE(rhythm);
    // The bot plays blind: the rhythm, not the planner.
    RunResult r = RunIn(dir, "--seed 1 --seconds 90 --autoplay",
                        std::string("QM_AUTOPLAY_RUNS=1 QM_AUTOPLAY_RHYTHM=") + rhythm + " ");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_GE(r.summary["runs"].size(), 1u) << r.summary.dump();
    const double metres = r.summary["runs"][0]["distance_m"].get<double>();
    EXPECT_GT(metres, 16.0) << r.summary["runs"][0].dump();
    ++rhythms;
    if (metres > 30.0) ++past30;
  }
  EXPECT_GE(past30 * 3, rhythms * 2) << past30 << " of " << rhythms << " rhythms got past 30 m";
}

}  // namespace
}  // namespace qm::scenario
