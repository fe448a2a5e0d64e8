// The game chooses the music's section as a player moves through it: the
// menus' on the title screen and after a run, the run's rising with the
// distance. The headless game logs each choice.

#include <sstream>

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

TEST_F(GameRun, TheMusicHasASectionForTheMenusAndRisesWithTheRunsDistance) {
  std::vector<double> from;
  const auto sounds = nlohmann::json::parse(std::ifstream(std::string(QM_ASSETS_DIR) + "/sounds.json"));
  for (const auto& s : sounds["music"]["run"]) from.push_back(s["from"].get<double>());
  ASSERT_GE(from.size(), 2u);
  SetPref("GDPRAccept", 1);
  RunResult r = Run("--seed 3 --autoplay --seconds 60");
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<std::string> heard;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("music: ", 0) == 0) heard.push_back(line.substr(7));
  // What each run should have brought: its sections by distance, then the
  // menus' again once it ended.
  std::vector<std::string> expected = {"menus"};
  const auto& runs = r.summary["runs"];
  ASSERT_GE(runs.size(), 1u) << r.output;
  bool rose = false;
  for (const auto& run : runs) {
    const double metres = run["distance_m"].get<double>();
    for (size_t k = 0; k < from.size() && from[k] < metres; ++k)
      expected.push_back("run " + std::to_string(k + 1) + " at " + std::to_string(static_cast<int>(from[k])) + " m");
    rose = rose || metres > from[1];
    if (run["ended"] != "running") expected.push_back("menus");
  }
  ASSERT_TRUE(rose) << "no run reached the second section: " << runs.dump();
  EXPECT_EQ(heard, expected) << runs.dump();
}

}  // namespace
}  // namespace qm::scenario
