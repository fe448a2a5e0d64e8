// The first 30 m teach: a player who holds and lets go in any steady rhythm
// gets past them (no hazard there needs more than the rhythm).

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

TEST_F(GameRun, ASteadyRhythmGetsPastTheFirstThirtyMetres) {
  SetPref("GDPRAccept", 1);
  for (const char* rhythm : {"0.6,0.4", "0.7,0.7", "0.8,0.6", "0.9,0.5", "1.0,0.4", "1.2,0.5"}) {
    SCOPED_TRACE(rhythm);
    // The bot plays blind: the rhythm, not the planner.
    RunResult r = RunIn(dir, "--seed 1 --seconds 90 --autoplay",
                        std::string("QM_AUTOPLAY_RUNS=1 QM_AUTOPLAY_RHYTHM=") + rhythm + " ");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_GE(r.summary["runs"].size(), 1u) << r.summary.dump();
    EXPECT_GT(r.summary["runs"][0]["distance_m"].get<double>(), 30.0) << r.summary["runs"][0].dump();
  }
}

}  // namespace
}  // namespace qm::scenario
