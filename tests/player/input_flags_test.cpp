/*
 * Drives the press flags, the angle and range helpers and the motion tracker through a real scene,
 * one fixed step at a time. A test sets raw input or moves an object, calls Step, and then reads
 * what the component worked out in that step, so a change made between steps is normally seen only
 * after the next one. Mouse state is global to Input and is reset around each fixture test. The
 * helper tests are plain arithmetic and need no scene.
 */
#include <gtest/gtest.h>

#include "game/player/FixedUpdateInputFlags.h"
#include "game/player/MovingObject.h"
#include "game/player/TouchCatcher.h"
#include "game/player/Util.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace qm {
namespace {

struct InputFixture : ::testing::Test {
  void SetUp() override { Input::Reset(); }
  // Input is static and outlives the scene, so a button left held here would leak into the next
  // test.
  void TearDown() override { Input::Reset(); }
  Scene scene;
  // Initialised from scene, so it must stay declared after it: members are built in declaration
  // order.
  FixedUpdateInputFlags& flags = scene.CreateObject("Input").AddComponent<FixedUpdateInputFlags>();
  // One frame of exactly one fixed step, so game time outside the step matches.
  void Step() { scene.Frame(scene.time().fixedDeltaTime()); }
};

TEST_F(InputFixture, ThreeStepHoldThenRelease) {
  Input::SetMouseHeld(true);
  struct Expect {
    bool start, end, held;
    float heldTime;
  };
  // The step that first sees the press counts as time zero, so the held time after n steps is (n -
  // 1) * 0.02 s: 0, 0.02, 0.04.
  const Expect hold[] = {{true, false, true, 0.0f}, {false, false, true, 0.02f}, {false, false, true, 0.04f}};
  for (const Expect& e : hold) {
    Step();
    EXPECT_EQ(flags.StartPressMb0(), e.start);
    EXPECT_EQ(flags.EndPressMb0(), e.end);
    EXPECT_EQ(flags.HeldMb0(), e.held);
    EXPECT_NEAR(flags.HeldMb0Time(), e.heldTime, 1e-5);
  }
  Input::SetMouseHeld(false);
  Step();
  EXPECT_FALSE(flags.StartPressMb0());
  EXPECT_TRUE(flags.EndPressMb0());
  EXPECT_FALSE(flags.HeldMb0());
  EXPECT_NEAR(flags.HeldMb0Time(), 0.04f, 1e-5) << "a release keeps the last hold's length";
  Step();
  EXPECT_FALSE(flags.EndPressMb0()) << "the release flag lasts one step";
  EXPECT_NEAR(flags.HeldMb0Time(), 0.04f, 1e-5);
  Input::SetMouseHeld(true);
  Step();
  EXPECT_TRUE(flags.StartPressMb0());
  EXPECT_FLOAT_EQ(flags.HeldMb0Time(), 0.0f) << "the next press starts the count again";
}

// The press that lets a paused run go on: it reads as up until it is let
// go, and the press after it is play input again.
TEST_F(InputFixture, AnIgnoredPressReadsAsUpUntilItIsLetGo) {
  flags.IgnoreUntilReleased();
  Step();
  Input::SetMouseHeld(true);
  Step();
  EXPECT_TRUE(flags.StartPressMb0()) << "with nothing down when asked, nothing is ignored";
  Input::SetMouseHeld(false);
  Step();
  Input::SetMouseHeld(true);  // the press that resumes
  // Asked before any step has seen this press, so it is hidden from its very first step and no
  // start flag slips out.
  flags.IgnoreUntilReleased();
  for (int i = 0; i < 3; ++i) {
    Step();
    EXPECT_FALSE(flags.HeldMb0());
    EXPECT_FALSE(flags.StartPressMb0());
  }
  Input::SetMouseHeld(false);
  Step();
  EXPECT_FALSE(flags.EndPressMb0()) << "no release of a press nobody saw";
  Input::SetMouseHeld(true);
  Step();
  EXPECT_TRUE(flags.StartPressMb0()) << "the next press is play input";
  EXPECT_TRUE(flags.HeldMb0());
}

// Two steps first, so the start flag is already down and the held time is above zero when Clear
// runs. The button never goes up, yet the next step reports a new start.
TEST_F(InputFixture, ClearWhileHeldReportsAFreshPress) {
  Input::SetMouseHeld(true);
  Step();
  Step();
  flags.Clear();
  EXPECT_TRUE(flags.HeldMb0()) << "Clear leaves the held state";
  EXPECT_FLOAT_EQ(flags.HeldMb0Time(), 0.0f);
  Step();
  EXPECT_TRUE(flags.StartPressMb0());
}

// With a catcher assigned, the raw mouse state no longer counts: only the catcher's pointer events
// make or end a press.
TEST_F(InputFixture, TouchCatcherIsTheSourceWhenAssigned) {
  auto& catcher = scene.CreateObject("Catcher").AddComponent<TouchCatcher>();
  flags.touchCatcher = &catcher;  // set before the flags start
  Input::SetMouseHeld(true);      // a press on a button above the catcher
  Step();
  EXPECT_FALSE(flags.HeldMb0());
  catcher.OnPointerDown();
  Step();
  EXPECT_TRUE(flags.HeldMb0());
  EXPECT_TRUE(flags.StartPressMb0());
  catcher.OnPointerUp();
  Step();
  EXPECT_TRUE(flags.EndPressMb0());
}

TEST_F(InputFixture, MarkedReleaseTime) {
  Input::SetMouseHeld(true);
  for (int i = 0; i < 5; ++i) Step();  // a hold of 0.08 s
  Input::SetMouseHeld(false);
  Step();
  // The wait is as long as the last hold. After the mark, 0.08 s equals the hold and does not
  // pass; the fifth step makes it 0.10 s and does.
  flags.MarkAwaitReleaseTime();
  EXPECT_FALSE(flags.HasPassedMarkedReleaseTime());
  for (int i = 0; i < 4; ++i) Step();  // 0.08 s since the mark: not more than the hold
  EXPECT_FALSE(flags.HasPassedMarkedReleaseTime());
  Step();
  EXPECT_TRUE(flags.HasPassedMarkedReleaseTime());
  flags.MarkAwaitReleaseTime();
  Input::SetMouseHeld(true);
  Step();
  EXPECT_TRUE(flags.HasPassedMarkedReleaseTime()) << "a hold begun after the mark passes it at once";
}

struct RotateCase {
  float from, to, expected;
};
class ShortestRotateTest : public ::testing::TestWithParam<RotateCase> {};
TEST_P(ShortestRotateTest, Matches) {
  auto c = GetParam();
  EXPECT_FLOAT_EQ(Util::ShortestRotate(c.from, c.to), c.expected);
}
// Results lie above -180 and up to 180. From 10 to 350 is 340, which wraps to -20; an exact half
// turn comes out as +180 in either direction.
INSTANTIATE_TEST_SUITE_P(Angles, ShortestRotateTest,
                         ::testing::Values(RotateCase{350, 10, 20}, RotateCase{10, 350, -20}, RotateCase{0, 180, 180},
                                           RotateCase{180, 0, 180}, RotateCase{30, 30, 0}, RotateCase{-90, 90, 180}));

TEST(RemapClamped, MidBelowAbove) {
  // 0.175 is halfway from 0.15 to 0.2, so the result is halfway from 60 to 70. Inputs outside the
  // range stop at the nearer end.
  EXPECT_NEAR(Util::RemapClamped(0.175f, 0.15f, 0.2f, 60, 70), 65.0f, 1e-4);
  EXPECT_FLOAT_EQ(Util::RemapClamped(0.1f, 0.15f, 0.2f, 60, 70), 60.0f);
  EXPECT_FLOAT_EQ(Util::RemapClamped(0.3f, 0.15f, 0.2f, 60, 70), 70.0f);
  EXPECT_FLOAT_EQ(Util::Remap(2, 0, 4, 10, 20), 15.0f);
}

TEST_F(InputFixture, TrackerFreezesAndResets) {
  SceneObject& body = scene.CreateObject("Body");
  SceneObject& mesh = scene.CreateObject("Mesh", &body.transform());
  mesh.transform().SetLocalPosition({0, 1, 0});
  auto& renderer = mesh.AddComponent<MeshRenderer>(MeshBuilder::Box({1, 1, 1}));
  auto& tracker = scene.CreateObject("Tracker").AddComponent<MovingObject>();
  // The tracker sits on its own object at the origin and follows the mesh only through this
  // renderer; the reset check below relies on that distance.
  tracker.reportRenderer = &renderer;
  Step();
  body.transform().SetPosition({0.5f, 0, 0});
  Step();
  // velocity is the distance moved in one step, speed the same per second: 0.5 / 0.02 = 25.
  EXPECT_NEAR(tracker.velocity.x, 0.5f, 1e-5);
  EXPECT_NEAR(tracker.speed.x, 25.0f, 1e-3) << "per second over a 0.02 s step";

  tracker.SetFreeze(true);
  body.transform().SetPosition({3, 0, 0});
  const Vector3 held = tracker.WorldPos();
  EXPECT_NEAR(held.x, 0.5f, 1e-5) << "frozen where the body was";
  Step();
  Step();
  EXPECT_EQ(tracker.WorldPos(), held);
  EXPECT_EQ(tracker.speed, Vector3{}) << "no motion one step after the freeze";
  // Unfreezing takes effect without a step: the position jumps to where the body went meanwhile.
  tracker.SetFreeze(false);
  EXPECT_NEAR(tracker.WorldPos().x, 3.0f, 1e-5);

  tracker.ResetMotion();
  EXPECT_EQ(tracker.velocity, Vector3{});
  Step();
  // The first step after a reset measures from the tracker's own position.
  EXPECT_NEAR(tracker.velocity.x, 3.0f, 1e-5);
  // The 1 is the mesh's local height above the body.
  EXPECT_NEAR(tracker.velocity.y, 1.0f, 1e-5);
}

}  // namespace
}  // namespace qm
