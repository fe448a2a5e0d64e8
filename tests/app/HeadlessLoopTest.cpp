// The headless loop: exactly one frame length per frame, a virtual clock from
// launch or from --clock, limits, and runs that repeat frame for frame.

#include "AppTestSupport.h"
#include "platform/app/Engine.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Time.h"

namespace qm::test {
namespace {

// Builds a headless Engine inside the test process, runs it to a frame or time limit, and compares
// what its frames saw with what the clock says afterwards. A component in the engine's scene
// collects the frame lengths, and Clock::Now is read once the engine exists and again after Run.
// The second half starts the built game as a separate program instead, and compares the trace
// files of whole runs as text.
LaunchOptions Headless(const TempDir& tmp) {
  LaunchOptions o;
  o.headless = true;
  o.dataDir = tmp / "data";
  return o;
}

class FrameProbe : public Component {
 public:
  std::vector<float> deltas;
  int steps = 0;
  void Update() override { deltas.push_back(scene().time().unscaledDeltaTime()); }
  void FixedUpdate() override { ++steps; }
};

TEST(HeadlessLoopTest, EveryFrameIsOneFrameLengthAndTheClockMovesWithTheFrames) {
  TempDir tmp;
  LaunchOptions o = Headless(tmp);
  // 25 frames a second make each frame 1/25 = 0.04 s, so 250 frames are exactly 10 s.
  o.fps = 25;
  o.frames = 250;
  // Five seconds before midnight on New Year's Eve, so the 10 s run ends at 00:00:05 on the first
  // day of 2032.
  o.clock = "2031-12-31T23:59:55";
  Engine engine(o);
  ASSERT_TRUE(engine.ok()) << engine.error();
  // Added before Run, so the probe sees the first frame too.
  auto& probe = engine.scene().CreateObject("Probe").AddComponent<FrameProbe>();
  DateTime start = Clock::Now();
  EXPECT_EQ(start.year(), 2031);
  EXPECT_EQ(start.second(), 55);
  EXPECT_EQ(engine.Run(), 0);

  ASSERT_EQ(probe.deltas.size(), 250u);
  for (float d : probe.deltas) ASSERT_FLOAT_EQ(d, 0.04f);
  // Two fixed steps fall in each 0.04 s frame on average: 500 steps in 10 s is one per 0.02 s.
  EXPECT_EQ(probe.steps, 500);
  EXPECT_NEAR(engine.scene().time().realtimeSinceStartupAsDouble(), 10.0, 1e-9);
  EXPECT_NEAR(engine.scene().time().unscaledTime(), 10.0, 1e-4);
  // Ten seconds of virtual time carry the clock into the next year.
  DateTime end = Clock::Now();
  EXPECT_NEAR(end.SecondsSince(start), 10.0, 1e-6);
  EXPECT_EQ(end.year(), 2032);
  EXPECT_EQ(end.dayOfYear(), 1);
  EXPECT_EQ(end.second(), 5);
  // The frame lengths must add up without drift: a sum a hair short of 10 s would read as second
  // 4, millisecond 999.
  EXPECT_EQ(end.millisecond(), 0);
  EXPECT_TRUE(fs::exists(tmp / "data/quillmere.log"));
}

TEST(HeadlessLoopTest, WithoutAClockTheVirtualClockStartsAtLaunchAndStillAdvancesByFrames) {
  TempDir tmp;
  LaunchOptions o = Headless(tmp);
  o.fps = 10;
  o.seconds = 3600;  // an hour of game in well under a second: nothing sleeps
  // Taken before the engine is built, so the launch time cannot be earlier; the upper bound leaves
  // a minute for a slow start.
  int64_t before = Clock::SystemUtcTicks();
  Engine engine(o);
  ASSERT_TRUE(engine.ok()) << engine.error();
  DateTime start = Clock::Now();
  EXPECT_GE(start.utcTicks, before);
  EXPECT_LT(start.utcTicks - before, 60 * DateTime::TicksPerSecond);
  EXPECT_EQ(engine.Run(), 0);
  // 3600 s at 10 frames a second.
  EXPECT_EQ(engine.framesRun(), 36000);
  EXPECT_NEAR(Clock::Now().SecondsSince(start), 3600.0, 1e-3);
}

TEST(HeadlessLoopTest, TheGamesRequestedRateSetsTheFrameLengthUnlessFpsIsGiven) {
  TempDir tmp;
  {
    LaunchOptions o = Headless(tmp);
    o.frames = 3;
    Engine engine(o);
    // The rate is set after the engine is built, so frameLength has to follow the current request.
    // Run is not called here.
    engine.scene().time().SetTargetFrameRate(30);
    EXPECT_DOUBLE_EQ(engine.frameLength(), 1.0 / 30);
  }
  {
    LaunchOptions o = Headless(tmp);
    o.fps = 50;
    Engine engine(o);
    engine.scene().time().SetTargetFrameRate(30);
    // The rate from the options wins, even though the game asked for 30 later.
    EXPECT_DOUBLE_EQ(engine.frameLength(), 1.0 / 50);
  }
  LaunchOptions o = Headless(tmp);
  Engine engine(o);
  EXPECT_DOUBLE_EQ(engine.frameLength(), 1.0 / 60) << "Engine starts from the default rate";
}

TEST(HeadlessLoopTest, ADataFolderThatCannotBeMadeIsReported) {
  TempDir tmp;
  // A plain file stands where a parent folder is needed, so making file/data fails whatever the
  // user's permissions.
  std::ofstream(tmp / "file") << "x";
  LaunchOptions o = Headless(tmp);
  o.dataDir = tmp / "file/data";
  Engine engine(o);
  EXPECT_FALSE(engine.ok());
  EXPECT_NE(engine.error().find("cannot use the data folder"), std::string::npos) << engine.error();
  EXPECT_EQ(engine.Run(), 1);
}

// ---- determinism of whole runs ----

class DeterminismTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GameBinary().empty()) GTEST_SKIP() << "QM_QUILLMERE is not set (run through ctest)";
  }
  // Each name gives a run its own input script, data folder and trace file, so two runs in one
  // test need different names, or the second would start from the first one's data.
  std::string Trace(int seed, const std::string& name, const std::string& scene) {
    std::string script = tmp / (name + ".input");
    std::ofstream(script) << "0.3 hold\n1.2 release\n1.5 hold\n2.4 release\n";
    RunResult r =
        RunGame({"--headless", "--frames", "240", "--seed", std::to_string(seed), "--clock", "2030-06-01T12:00:00",
                 "--data-dir", tmp / (name + "-data"), "--trace", tmp / name, "--scene", scene, "--input", script},
                tmp.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("summary {"), std::string::npos) << r.out;
    return ReadFile(tmp / name);
  }
  TempDir tmp;
};

TEST_F(DeterminismTest, TheSameSeedGivesTheSameTraceFrameForFrame) {
  std::string a = Trace(7, "a.trace", "game"), b = Trace(7, "b.trace", "game");
  ASSERT_FALSE(a.empty());
  // One line per frame. Without this count, two traces cut short at the same place would still
  // compare equal.
  EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 240);
  EXPECT_EQ(a, b);
}

TEST_F(DeterminismTest, AnotherSeedGivesAnotherRun) {
  std::string a = Trace(7, "a.trace", "demo"), c = Trace(8, "c.trace", "demo");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, c);
  // They differ from the first frame: the seed moves the scene at once.
  EXPECT_NE(a.substr(0, a.find('\n')), c.substr(0, c.find('\n')));
}

}  // namespace
}  // namespace qm::test
