// Editor data that would hang the game, eat the memory or make no sense:
// each stops the game at start with the file, the place and the rule.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

using BadData = GameRun;

TEST_F(BadData, CountsSizesAndNonsenseStopAtStartWithThePlace) {
  using P = nlohmann::json::json_pointer;
  // Each case is one edit to one shipped file, so a refusal can be put down to that value alone.
  struct Case {
    const char* file;
    // A JSON pointer. Assigning through it adds a member that does not exist yet, which is how the
    // unknown keys get into the file.
    const char* at;
    nlohmann::json value;
    // Searched for as a substring, so it may stop anywhere in the message, but the path and the
    // rule must match to the letter.
    const char* says;
  };
  // Braces around values make JSON arrays: `{-100}` is a list of one. An empty list has to be
  // written `json::array()`, because `{}` would give null. The spelling of the keys is part of the
  // cases: `limtNumberOfTestDevices` is a name the game knows, and it is refused for its value,
  // since 1e6 is a double and is written as 1000000.0, not as an integer.
  const Case cases[] = {
      {"levels.json", "/levels/MainMode/spaceBlocks/0/cacheWarmCount", 1000000000,
       "assets/levels.json: /levels/MainMode/spaceBlocks/0/cacheWarmCount: must be an integer in [0, 64]"},
      {"levels.json", "/diamonds/warmCount", 2000000000, "/diamonds/warmCount: must be an integer in [0, 10000]"},
      {"rope.json", "/rope/rings", 100000000, "assets/rope.json: /rope/rings: must be an integer in [2, 1024]"},
      {"game.json", "/game/unlockDistances", {0, 0}, "/game/unlockDistances/0: an unlock distance"},
      {"game.json", "/game/unlockDistances", {-100}, "/game/unlockDistances/0: an unlock distance"},
      {"game.json", "/game/dailyRewardDelaysSeconds", {-60}, "/game/dailyRewardDelaysSeconds/0: a chest delay"},
      {"game.json", "/game/distanceScale", 1e30, "/game/distanceScale: must be in [0.0001, 100]"},
      {"game.json", "/world/gravity", {0, -1e30}, "/world/gravity: gravity pulls down"},
      {"game.json", "/player/colliderSize", {0, 0}, "/player/colliderSize: both sides"},
      {"blocks/high_wall.json", "/parts", nlohmann::json::array(),
       "assets/blocks/high_wall.json: /parts: must hold from 1"},
      {"ads.json", "/adSeconds", 0, "assets/ads.json: /adSeconds: must be in [1, 60]"},
      {"ads.json", "/flakyFailShare", 1.5, "assets/ads.json: /flakyFailShare: must be in [0, 1]"},
      {"ads.json", "/fill", "sometimes", "assets/ads.json: /fill: must be \"always\", \"never\" or \"flaky\""},
      {"ads.json", "/testDevices", {""}, "assets/ads.json: /testDevices/0: must be a device id of 1 to 128 characters"},
      {"ads.json", "/limtNumberOfTestDevices", 1e6, "assets/ads.json: /limtNumberOfTestDevices: must be an integer"},
      // A mistyped key is not taken for its default.
      {"camera.json", "/camera/fieldOfVeiw", 60,
       "assets/camera.json: /camera/fieldOfVeiw: is not a member the game knows"},
      {"levels.json", "/levels/EasyMission/levelLenght", 300, "/levels/EasyMission/levelLenght: is not a member"},
      {"ui/screens.json", "/timings/fadee", 0.2, "assets/ui/screens.json: /timings/fadee: is not a member"},
      {"game.json", "/player/uncoilTim", 0.2, "assets/game.json: /player/uncoilTim: is not a member"},
      {"rope.json", "/rope/colour", "#ffffff", "assets/rope.json: /rope/colour: is not a member"},
      {"rope.json", "/ropes", 1, "assets/rope.json: /ropes: unknown member (allowed: rope, reticle)"},
      {"analytics.json", "/apiKey", 5, "assets/analytics.json: /apiKey: "},
      {"analytics.json", "/apiKee", "x", "assets/analytics.json: /apiKee: is not a member"},
      // Geometry is bounded: a part of a billion units would build without end.
      {"blocks/high_wall.json",
       "/parts/0/box/to",
       {1e9, 14},
       "assets/blocks/high_wall.json: /parts/0/box/to: a point must lie within 1000"},
      {"blocks/high_wall.json", "/xSize", 1e9, "assets/blocks/high_wall.json: /xSize: must be in (0, 1000]"},
  };
  for (const Case& c : cases) {
    // The copy is made afresh for each case, so the previous edit is gone.
    const std::string assets = AssetsWith(c.file, P(c.at), c.value);
    RunResult r = Run("--seconds 1 --assets '" + assets + "'");
    // A crash or a kill by signal gives -1 from ExitCode, so only an orderly refusal passes.
    EXPECT_EQ(ExitCode(r), 1) << c.at << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.at << "\n" << r.output;
    EXPECT_TRUE(r.summary.is_null()) << "nothing ran for " << c.at;
  }
}

// Files that are not data at all: missing, a link to an endless device, or
// padded far past any real size. Each stops at start naming the file.
TEST_F(BadData, FilesThatAreNotDataStopAtStartNamingTheFileAndTheLimit) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // Gets the path of the copied assets folder and spoils one file in it, for damage that an edit
    // of a JSON value cannot express.
    std::function<void(const std::string& assets)> make;
    const char* says;
  };
  // The padding is 17 × 1048576 = 17825792 spaces, over the limit of 16777216. Spaces after the
  // value leave the JSON valid, so size is the only ground for refusal.
  const Case cases[] = {
      {"missing analytics", [](const std::string& a) { fs::remove(a + "/analytics.json"); },
       "assets/analytics.json: /: cannot be opened"},
      {"a link to /dev/zero",
       [](const std::string& a) {
         // The copied file has to go first, since a link cannot be created over an existing name.
         fs::remove(a + "/rope.json");
         fs::create_symlink("/dev/zero", a + "/rope.json");
       },
       "assets/rope.json: /: is not a regular file"},
      {"padded to 17 MB",
       [](const std::string& a) { std::ofstream(a + "/camera.json", std::ios::app) << std::string(17u << 20, ' '); },
       "assets/camera.json: /: is larger than the limit of 16777216 bytes"},
  };
  for (const Case& c : cases) {
    // The empty list picks the overload that takes edits and makes none: game.json is written back
    // with the same values. This must come before `make`, because it deletes and copies the whole
    // folder.
    const std::string assets = AssetsWith("game.json", {});
    c.make(assets);
    RunResult r = Run("--seconds 1 --assets '" + assets + "'");
    EXPECT_EQ(ExitCode(r), 1) << c.what << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.what << "\n" << r.output;
    EXPECT_TRUE(r.summary.is_null()) << c.what;
  }
}

// Scripts that are not scripts: an endless device, or one far past the limit.
TEST_F(BadData, AScriptThatIsNotOneStopsWithStatusTwo) {
  const std::string big = dir + "/big.txt";
  {
    // The inner block closes the stream, so the whole file is on disk before the game opens it.
    std::ofstream out(big);
    // Each line is 30 bytes with its newline, so the file comes to 15000000 bytes, past the
    // 4194304 allowed.
    for (int i = 0; i < 500000; ++i) out << "# a comment line that goes on\n";
  }
  for (const auto& [script, says] :
       std::vector<std::pair<std::string, std::string>>{{"/dev/zero", "/dev/zero: is not a regular file"},
                                                        {big, big + ": is larger than the limit of 4194304 bytes"}}) {
    RunResult r = Run("--seconds 1 --input '" + script + "'");
    // A bad script ends with 2, where bad assets end with 1, so the status alone tells the two
    // apart.
    EXPECT_EQ(ExitCode(r), 2) << r.output;
    EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace qm::scenario
