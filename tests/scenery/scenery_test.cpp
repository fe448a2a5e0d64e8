// The small scene components on a real scene, frame by frame.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/scenery/CourseLooks.h"
#include "game/scenery/CourseScenery.h"
#include "game/scenery/LightFlicker.h"
#include "game/scenery/PulsingButton.h"
#include "game/scenery/ShowPlaneXz.h"
#include "game/scenery/Spin.h"
#include "game/scenery/StartupActiveStateGuard.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/DataFile.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/Light.h"

namespace qm {
namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own empty Scene. The
// safe area is set through a static call and would outlast that scene, so TearDown puts it back to
// the default.
class SceneryTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.time().Reset(); }
  void TearDown() override { Screen::SetSafeArea({}); }
  // Steps the scene by a fixed 1/60 s, so 60 frames are one second of scene time however fast the
  // machine runs.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(1.0 / 60.0);
  }
  Scene scene;
};

TEST_F(SceneryTest, LightFlickerWavesIntensityAndRangeAndMovesOnlyByAmountPos) {
  struct Case {
    float amountPos;
    bool moves;
  };
  for (Case c : {Case{0.0f, false}, Case{0.3f, true}}) {
    SceneObject& lamp = scene.CreateObject("Lamp");
    lamp.transform().SetPosition({4, 2, -1});
    Light& light = lamp.AddComponent<Light>();
    light.intensity = 5;
    light.range = 6;
    auto& flicker = lamp.AddComponent<LightFlicker>();
    flicker.amountPos = c.amountPos;
    // The minimums start far too high and the maximums far too low, so the first frame replaces
    // both. moved keeps the largest distance so far from the starting position.
    float minI = 1e9f, maxI = -1e9f, minR = 1e9f, maxR = -1e9f, moved = 0;
    for (int i = 0; i < 240; ++i) {
      Frames(1);
      minI = std::min(minI, light.intensity), maxI = std::max(maxI, light.intensity);
      minR = std::min(minR, light.range), maxR = std::max(maxR, light.range);
      moved = std::max(moved, (lamp.transform().position() - Vector3{4, 2, -1}).magnitude());
      // The drift stays inside the unit ball scaled by each amount.
      ASSERT_LE(std::fabs(light.intensity - 5), 3.0f + 1e-4f);
      // The test sets only amountPos, so the limits of 3 for intensity and 0.6 for range rest on
      // LightFlicker's own defaults. Changing those means changing these checks.
      ASSERT_LE(std::fabs(light.range - 6), 0.6f + 1e-4f);
      ASSERT_LE(moved, c.amountPos + 1e-4f);
    }
    EXPECT_GT(maxI - minI, 1.0f) << "amountPos " << c.amountPos;
    EXPECT_GT(maxR - minR, 0.2f);
    // With amountPos 0 the comparison is exact: the lamp may not drift even by a rounding error.
    if (c.moves)
      EXPECT_GT(moved, 0.05f);
    else
      EXPECT_EQ(moved, 0.0f);
    EXPECT_GE(flicker.randomSpeed, 10.0f);
    EXPECT_LE(flicker.randomSpeed, 40.0f);
    scene.DestroyImmediate(lamp);
  }
}

TEST_F(SceneryTest, StartupGuardSetsEachListedObjectAndSkipsEmptyEntries) {
  SceneObject& shown = scene.CreateObject("Shown");
  shown.SetActive(false);
  SceneObject& hidden = scene.CreateObject("Hidden");
  SceneObject& untouched = scene.CreateObject("Untouched");
  // Built inactive so that its creation-time work runs when it goes live.
  SceneObject& guardObject = scene.CreateObject("Guard");
  guardObject.SetActive(false);
  auto& guard = guardObject.AddComponent<StartupActiveStateGuard>();
  // The null entry comes first in this list and last in the next. A guard that stopped at a null,
  // instead of passing over it, would leave Shown inactive.
  guard.ShouldBeActive = {nullptr, &shown};
  guard.ShouldBeInactive = {&hidden, nullptr};
  guardObject.SetActive(true);
  EXPECT_TRUE(shown.activeSelf());
  EXPECT_FALSE(hidden.activeSelf());
  EXPECT_TRUE(untouched.activeSelf());
}

TEST_F(SceneryTest, SpinTurnsAtItsRatesAndStandsStillAtZero) {
  SceneObject& still = scene.CreateObject("Still");
  still.AddComponent<Spin>();
  SceneObject& turning = scene.CreateObject("Turning");
  auto& spin = turning.AddComponent<Spin>();
  spin.ySpinRate = 90;
  Frames(60);  // one second
  EXPECT_EQ(still.transform().rotation(), Quaternion::identity());
  Vector3 forward = turning.transform().rotation() * Vector3{0, 0, 1};
  // A quarter turn about y takes +z to +x.
  EXPECT_NEAR(forward.x, 1.0f, 0.02f);
  // One frame turns 90 / 60 = 1.5 degrees, and the sine of that is about 0.026. The tolerance of
  // 0.03 therefore allows one frame's turn too many or too few, but not two (about 0.052).
  EXPECT_NEAR(forward.z, 0.0f, 0.03f);
}

TEST_F(SceneryTest, PulsingButtonSetsPulsingWhenEnabledAndNeverClearsIt) {
  SceneObject& button = scene.CreateObject("Button");
  auto& anim = button.AddComponent<AnimationController>();
  anim.AddBool("Pulsing");
  auto& pulse = button.AddComponent<PulsingButton>();
  // Switched off before anim is assigned, so that the SetEnabled(true) below is a real change from
  // off to on with the controller already in place.
  pulse.SetEnabled(false);
  pulse.anim = &anim;
  EXPECT_FALSE(anim.GetBool(PulsingButton::kPulsing));
  pulse.SetEnabled(true);
  EXPECT_TRUE(anim.GetBool(PulsingButton::kPulsing));
  pulse.SetEnabled(false);
  EXPECT_TRUE(anim.GetBool(PulsingButton::kPulsing));
}

TEST_F(SceneryTest, ShowPlaneXzDrawsAnOutlineWithDiagonalsOnlyWhenAsked) {
  // The debug lines are held statically, not by the scene, so lines left by earlier code would
  // spoil the counts below.
  DebugDraw::Clear();
  SceneObject& plane = scene.CreateObject("Plane");
  // A unit square scaled by 4 and 2 reaches 2 either way in x and 1 in z, which are the limits
  // checked below.
  plane.transform().SetLocalScale({4, 1, 2});
  auto& mark = plane.AddComponent<ShowPlaneXz>();
  Frames(1);
  EXPECT_TRUE(DebugDraw::lines().empty());  // nothing of its own accord
  ASSERT_EQ(ShowPlaneXz::live().size(), 1u);
  mark.DrawDebug();
  // Four edges and two diagonals.
  ASSERT_EQ(DebugDraw::lines().size(), 6u);
  for (const auto& l : DebugDraw::lines()) {
    EXPECT_LE(std::fabs(l.a.x), 2.0f + 1e-4f);
    EXPECT_LE(std::fabs(l.a.z), 1.0f + 1e-4f);
  }
  DebugDraw::Clear();
  plane.SetActive(false);
  EXPECT_TRUE(ShowPlaneXz::live().empty());
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

DataDocument LooksDoc(const std::string& text) { return DataDocument::FromText(text, "looks.json"); }

// A printf format: the name goes inside quotes, but the start goes in bare so that it reads as a
// JSON number. A literal percent sign added here would have to be doubled.
const char* kLook = R"({"name": "%s", "from": %s, "skyTop": "#000000", "skyHorizon": "#ffffff",
  "fog": {"start": 10, "end": 50, "maximum": 0.5}, "rock": "#ffffff", "roof": "#ffffff",
  "backdrop": "#ffffff", "water": "#ffffff", "ridge": "hills", "ridgeNear": "#000000", "ridgeFar": "#000000"})";

// snprintf cuts off whatever does not fit in the buffer, which would leave broken JSON, so a
// longer template needs a larger buf.
std::string Look(const std::string& name, const std::string& from) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, kLook, name.c_str(), from.c_str());
  return buf;
}

// B starts at 100 with a blend of 40, so the change runs from 60 to 100 metres. At 80 that gives
// (80 - 60) / 40 = 0.5. At 100 B stands alone, and as the last look it holds from there on.
TEST(CourseLooksTest, LooksHoldUntilTheBlendThenTurnIntoTheNext) {
  DataDocument doc = LooksDoc(R"({"blend": 40, "looks": [)" + Look("A", "0") + "," + Look("B", "100") + "]}");
  CourseLooks looks = CourseLooks::Load(doc.root());
  struct Case {
    float metres;
    const char* a;
    const char* b;
    float t;
  };
  for (Case c : {Case{0, "A", "A", 0}, Case{60, "A", "A", 0}, Case{80, "A", "B", 0.5f}, Case{100, "B", "B", 0},
                 Case{5000, "B", "B", 0}}) {
    CourseLooks::At at = looks.LookAt(c.metres);
    EXPECT_EQ(at.a->name, c.a) << c.metres;
    EXPECT_EQ(at.b->name, c.b) << c.metres;
    EXPECT_NEAR(at.t, c.t, 1e-4f) << c.metres;
  }
}

TEST(CourseLooksTest, BadLooksStopWithThePlace) {
  struct Case {
    std::string text;
    const char* says;
  };
  // In the second case B starts 20 metres after A, less than the blend of 40, so the blend would
  // have to begin before A does.
  for (const Case& c : std::vector<Case>{
           {R"({"blend": 40, "looks": [)" + Look("A", "5") + "]}", "the first look starts at 0"},
           {R"({"blend": 40, "looks": [)" + Look("A", "0") + "," + Look("B", "20") + "]}", "a blend apart"},
           {R"({"blend": 40, "looks": []})", "looks"},
       }) {
    DataDocument doc = LooksDoc(c.text);
    try {
      CourseLooks::Load(doc.root());
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("looks.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(CourseLooksTest, RidgeOutlinesJoinEndToEndForEveryKind) {
  for (int k = 0; k < 4; ++k) {
    auto outline = CourseScenery::RidgeOutline(static_cast<CourseLook::Ridge>(k), 160, -16, 13, 3);
    // Also guards the index size() - 3 below, which is unsigned and would wrap round on a shorter
    // outline.
    ASSERT_GE(outline.size(), 5u);
    // Level at both ends, so copies side by side join.
    EXPECT_FLOAT_EQ(outline.front().y, outline[outline.size() - 3].y);
    EXPECT_FLOAT_EQ(outline[outline.size() - 3].x, 160.0f);
    for (Vector2 p : outline) {
      EXPECT_GE(p.x, 0.0f);
      EXPECT_LE(p.x, 160.0f);
    }
  }
}

}  // namespace
}  // namespace qm
