// The puppet's turn, spin and fold, and the pose states its parameters drive
// through the character's animation graph.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/scenes/CharacterModel.h"
#include "game/player/MovingObject.h"
#include "game/player/PlayerController2D.h"
#include "game/player/PlayerGlow.h"
#include "game/player/Puppet.h"
#include "game/player/PuppetRig.h"
#include "game/player/Util.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/DataFile.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

namespace qm {
namespace {

// Calls a function in every fixed step, as the player controller calls the puppet.
class Strings : public Component {
 public:
  // Empty until a test sets it, and then nothing is called. Going through a component gives the
  // call its place inside the fixed step.
  std::function<void()> pull;
  void FixedUpdate() override {
    if (pull) pull();
  }
};

struct PuppetFixture : ::testing::Test {
  Scene scene;
  Puppet* puppet = nullptr;
  MovingObject* movement = nullptr;
  PlayerController2D* tuning = nullptr;
  Strings* strings = nullptr;
  bool onRope = false, dead = false;
  float ropeAngle = 0;

  void SetUp() override {
    // Tuning and motion come from components that never run here.
    SceneObject& idle = scene.CreateObject("Tuning");
    idle.SetActive(false);
    tuning = &idle.AddComponent<PlayerController2D>();
    tuning->rotationDampingOnRope = 0.2f;
    tuning->rotationDampingOffRope = 1.0f;
    tuning->rollEasing = Curve::Linear(0, 0, 1, 1);
    movement = &idle.AddComponent<MovingObject>();

    SceneObject& p = scene.CreateObject("Player");
    puppet = &p.AddComponent<Puppet>();
    puppet->model = &scene.CreateObject("Model", &p.transform()).transform();
    puppet->movement = movement;
    puppet->player = tuning;
    strings = &p.AddComponent<Strings>();
    strings->pull = [this] { puppet->PullStrings(onRope, {1, 2, 0}, ropeAngle, dead); };
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(scene.time().fixedDeltaTime());
  }
  // Swings on the rope until the model turns steadily at about `rate` degrees a second.
  void SwingTurning(float rate) {
    onRope = true;
    for (int i = 0; i < 150; ++i) {
      ropeAngle += rate * scene.time().fixedDeltaTime();
      Steps(1);
    }
  }
};

TEST_F(PuppetFixture, TheReleaseSpinTurnsByTheSpeedAndTheSense) {
  struct Case {
    float speed, rate;
    float turns, durationScale;
  } cases[] = {
      {5, 60, 360, 1},                           // slow, anticlockwise: one turn
      {6, 60, 720, 1},                           // above the first extra speed: two
      {8, 60, 1080, 1.2f},                       // above the second: three, and slower
      {8, -60, -1080, 1.2f}, {5, -60, -360, 1},  // clockwise: the turns go the other way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    SCOPED_TRACE(c.speed);
    puppet->ResetPositions();
    ropeAngle = 0;
    SwingTurning(c.rate);
    const float before = puppet->currentAngle();
    const float rate = puppet->RotateSpeed();
    ASSERT_EQ(rate > 0, c.rate > 0);
    movement->speed = {c.speed, 0, 0};
    onRope = false;
    Steps(1);
    ASSERT_TRUE(puppet->spinning());
    const float advanced = before + rate * scene.time().fixedDeltaTime();
    EXPECT_NEAR(puppet->targetAngle(), advanced + Util::ShortestRotate(before, 0) + c.turns, 0.01f);
    EXPECT_FLOAT_EQ(puppet->spinDuration(), tuning->rotationDampingOffRope * c.durationScale);
    // The spin runs its time and ends on its target (one step's turn off upright).
    int steps = 0;
    while (puppet->spinning() && steps++ < 200) Steps(1);
    EXPECT_NEAR(static_cast<float>(steps) * scene.time().fixedDeltaTime(), puppet->spinDuration(),
                2 * scene.time().fixedDeltaTime());
    EXPECT_NEAR(puppet->currentAngle(), puppet->targetAngle(), 0.01f);
  }
}

TEST_F(PuppetFixture, CatchingARopeInASpinSnapsToTheRope) {
  SwingTurning(80);
  movement->speed = {6, 0, 0};
  onRope = false;
  Steps(10);
  ASSERT_TRUE(puppet->spinning());
  const float rate = puppet->RotateSpeed();
  ropeAngle = 25;
  onRope = true;
  Steps(1);
  EXPECT_FALSE(puppet->spinning());
  // Snapped to the rope; the step's smoothing moves it at most one step's turn.
  EXPECT_NEAR(puppet->currentAngle(), 25, std::fabs(rate) * scene.time().fixedDeltaTime() + 0.01f)
      << "on the rope at once";
}

TEST_F(PuppetFixture, TheAngleFoldsIntoItsIntervalOnTheRope) {
  // Dead, the model turns on past any angle; catching a rope folds it.
  auto turnUntil = [&](float above) {
    for (int i = 0; i < 2000 && puppet->currentAngle() <= above; ++i) Steps(1);
    return puppet->currentAngle();
  };
  // One angle from each side of the fold at 270: just above 200 stays as it is, while 276 would
  // become -84.
  for (float above : {200.0f, 275.0f}) {
    puppet->ResetPositions();
    ropeAngle = 0;
    SwingTurning(120);
    dead = true;
    onRope = false;
    const float c = turnUntil(above);
    ASSERT_GT(c, above);
    // Below 360, so taking off a single turn is enough for the expected value.
    ASSERT_LT(c, 360);
    // Without a turn rate the catching step adds no motion of its own, which is what allows the
    // tight tolerance below.
    puppet->KillRotation();
    dead = false;
    onRope = true;
    const float folded = c > 270 ? c - 360 : c;  // 300 becomes -60; 270 and below stay
    // The rope hangs exactly at the folded angle, so the smoothing has no distance to cover; an
    // angle left unfolded would be a whole turn away.
    ropeAngle = folded;
    Steps(1);
    EXPECT_NEAR(puppet->currentAngle(), folded, 0.01f) << "from " << c;
  }
}

TEST_F(PuppetFixture, DeadItKeepsTurningAtASteadyRate) {
  SwingTurning(90);
  dead = true;
  onRope = false;
  // The first 100 steps let the rate settle. Two stretches of 50 steps, one second each, are then
  // compared and may differ by 5 percent.
  Steps(100);
  const float a0 = puppet->currentAngle();
  Steps(50);
  const float a1 = puppet->currentAngle();
  Steps(50);
  const float a2 = puppet->currentAngle();
  EXPECT_GT(a1 - a0, 10) << "still turning, the same way";
  EXPECT_NEAR(a2 - a1, a1 - a0, 0.05f * (a1 - a0));
  puppet->ResetPositions();
  EXPECT_FLOAT_EQ(puppet->currentAngle(), 0);
  EXPECT_FLOAT_EQ(puppet->RotateSpeed(), 0);
}

TEST_F(PuppetFixture, CentrifugalAndRollAreScaledIntoTheirRanges) {
  AnimationController& a = puppet->gameObject().AddComponent<AnimationController>();
  // The controller is built by hand with only the parameters this test reads. The names have to
  // match those behind the puppet's ids.
  a.AddBool("On rope");
  a.AddFloat("Centrifugal");
  a.AddFloat("Roll");
  puppet->limbs = &a;
  // The root makes the square of the speed 120, for which the centrifugal value is expected at the
  // top of its range.
  movement->speed = {std::sqrt(120.0f), 0, 0};
  // Twice the rate needed for a full roll, so the value has to stop at 1 instead of growing to 2.
  SwingTurning(400);
  EXPECT_NEAR(a.GetFloat(Puppet::kCentrifugal), 1, 0.01f);
  EXPECT_NEAR(a.GetFloat(Puppet::kRoll), 1, 0.01f) << "200 degrees a second or more is a full roll";
  EXPECT_TRUE(a.GetBool(Puppet::kOnRope));
  onRope = false;
  dead = true;  // off the rope without a spin
  // 1.2 s for the value to fall; it is not required to drop at once.
  Steps(60);
  EXPECT_NEAR(a.GetFloat(Puppet::kCentrifugal), 0, 0.01f) << "nothing pulls off the rope";
}

// The character's graph: each state poses the rig.
TEST(PuppetPoses, TheParametersDriveThePoseStates) {
  Scene scene;
  DataDocument doc = DataDocument::Load("game.json");
  CharacterModel c = BuildCharacter(scene, nullptr, {doc.root()["player"]["look"], nullptr, nullptr, false});
  AnimationController& a = *c.animator;
  auto frame = [&](int n = 1) {
    for (int i = 0; i < n; ++i) scene.Frame(1.0 / 60);
  };
  struct Step {
    const char* param;
    float value;
    const char* state;
    PuppetRig::Pose pose;
  } steps[] = {
      {"Playing", 0, "Idle", PuppetRig::Pose::Idle},          {"Playing", 1, "Flying", PuppetRig::Pose::Flying},
      {"On rope", 1, "Hanging", PuppetRig::Pose::Hanging},    {"On rope", 0, "Flying", PuppetRig::Pose::Flying},
      {"Roll", 0.9f, "Spinning", PuppetRig::Pose::Spinning},  {"Roll", 0.1f, "Flying", PuppetRig::Pose::Flying},
      {"Roll", -0.9f, "Spinning", PuppetRig::Pose::Spinning}, {"Electrocuted", 1, "Zapped", PuppetRig::Pose::Zapped},
      {"Electrocuted", 0, "Idle", PuppetRig::Pose::Idle},
  };
  for (const Step& s : steps) {
    const int id = AnimationController::StringToHash(s.param);
    if (std::string(s.param) == "Roll")
      a.SetFloat(id, s.value);
    else
      a.SetBool(id, s.value != 0);
    if (std::string(s.param) == "Electrocuted" && s.value == 0) a.SetBool(Puppet::kPlaying, false);
    frame(3);
    EXPECT_EQ(a.CurrentStateName(), s.state) << s.param << " = " << s.value;
    EXPECT_EQ(c.rig->pose(), s.pose) << s.state;
  }
}

TEST(PuppetPoses, HangingRaisesTheArmsAndTheRigSettlesThere) {
  Scene scene;
  DataDocument doc = DataDocument::Load("game.json");
  CharacterModel c = BuildCharacter(scene, nullptr, {doc.root()["player"]["look"], nullptr, nullptr, false});
  Transform* arm = c.rig->bones[PuppetRig::ArmL].bone;
  const Vector3 shoulder = arm->localPosition() + c.rig->bones[PuppetRig::ArmL].hinge;
  c.animator->SetBool(Puppet::kPlaying, true);
  c.animator->SetBool(Puppet::kOnRope, true);
  for (int i = 0; i < 60; ++i) scene.Frame(1.0 / 60);
  EXPECT_NEAR(c.rig->angles()[PuppetRig::ArmL].z, PuppetRig::PoseAngles(PuppetRig::Pose::Hanging)[PuppetRig::ArmL].z,
              1);
  // The arm turned about its shoulder: the shoulder stayed, the hand went above it.
  const Vector3 pivot = arm->localPosition() + arm->localRotation() * c.rig->bones[PuppetRig::ArmL].hinge;
  EXPECT_NEAR((pivot - shoulder).magnitude(), 0, 1e-4f);
  EXPECT_GT(arm->localPosition().y, shoulder.y) << "the arm's middle is above the shoulder";
}

// The lean on a swing, measured on the puppet: the puppet feeds the pull to
// the graph, whose hanging state leans the figure out by it. A slow swing
// barely bends the hanging pose; a fast one stretches the figure out.
TEST(PuppetPoses, AFastSwingLeansTheFigureOutASlowOneBarely) {
  struct Measure {
    float lean;      // the rig's lean
    float legAngle;  // the leg's turn from straight down, degrees, in the figure's frame
  };
  auto swing = [](float speed) {
    Scene scene;
    DataDocument doc = DataDocument::Load("game.json");
    SceneObject& idle = scene.CreateObject("Tuning");
    idle.SetActive(false);
    auto& tuning = idle.AddComponent<PlayerController2D>();
    tuning.rotationDampingOnRope = 0.2f;
    auto& movement = idle.AddComponent<MovingObject>();
    movement.speed = {speed, 0, 0};
    SceneObject& p = scene.CreateObject("Player");
    CharacterModel c = BuildCharacter(scene, &p.transform(), {doc.root()["player"]["look"], nullptr, nullptr, false});
    auto& puppet = p.AddComponent<Puppet>();
    puppet.model = c.model;
    puppet.limbs = c.animator;
    puppet.movement = &movement;
    puppet.player = &tuning;
    auto& strings = p.AddComponent<Strings>();
    float angle = 0;
    strings.pull = [&] {
      angle += speed * 6 * scene.time().fixedDeltaTime();
      puppet.PullStrings(true, {0, 0, 0}, angle, false);
    };
    c.animator->SetBool(Puppet::kPlaying, true);
    for (int i = 0; i < 120; ++i) scene.Frame(scene.time().fixedDeltaTime());
    EXPECT_EQ(c.animator->CurrentStateName(), "Hanging");
    // In the figure's own frame: from the hip (the leg's pivot) to the shoe.
    const PuppetRig::Bone& leg = c.rig->bones[PuppetRig::LegL];
    const Vector3 hip = leg.restPosition + leg.restRotation * leg.hinge;
    const Vector3 shoe = c.figure->InverseTransformPoint(leg.bone->children().front()->position());
    const Vector3 d = shoe - hip;
    return Measure{c.rig->lean(), std::acos(std::clamp(-d.y / d.magnitude(), -1.0f, 1.0f)) * 57.29578f};
  };
  const Measure slow = swing(4), fast = swing(10);
  // The pull is the square of the smoothed RemapClamped(v², 0, 120, 0, 1).
  EXPECT_NEAR(slow.lean, std::pow(16.0f / 120, 2), 0.01f);
  EXPECT_NEAR(fast.lean, std::pow(100.0f / 120, 2), 0.02f);
  EXPECT_GT(fast.legAngle - slow.legAngle, 15) << "slow " << slow.legAngle << ", fast " << fast.legAngle;
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

struct GlowFixture : ::testing::Test {
  Scene scene;
  PlayerGlow* glow = nullptr;
  SceneObject *soft = nullptr, *zap = nullptr, *fx = nullptr;
  Transform *a = nullptr, *b = nullptr;
  void SetUp() override {
    SceneObject& g = scene.CreateObject("Glow");
    glow = &g.AddComponent<PlayerGlow>();
    soft = &scene.CreateObject("Soft", &g.transform());
    zap = &scene.CreateObject("Zap", &g.transform());
    fx = &scene.CreateObject("Teleport");
    glow->softRing = soft;
    glow->zapRing = zap;
    glow->teleportOutFx = &fx->AddComponent<ParticleSystem>();
    a = &scene.CreateObject("A").transform();
    b = &scene.CreateObject("B").transform();
    a->SetPosition({0, 2, 0});
    b->SetPosition({4, 0, 0});
    glow->positionA = a;
    glow->positionB = b;
    glow->positionLerp = 0.25f;
    glow->type = PlayerGlow::GlowType::SoftRing;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(0.1);
  }
};

TEST_F(GlowFixture, TheSoftRingTurnsBetweenItsPoints) {
  Frames(1);
  EXPECT_TRUE(soft->activeSelf());
  EXPECT_FALSE(zap->activeSelf());
  EXPECT_FALSE(fx->activeSelf());
  // positionLerp is the share of A: 0.25 * (0, 2, 0) + 0.75 * (4, 0, 0) = (3, 0.5, 0).
  EXPECT_EQ(glow->transform().position(), (Vector3{3, 0.5f, 0})) << "a quarter of A, three quarters of B";
  const float before = soft->transform().localEulerAngles().z;
  Frames(1);
  // 180 degrees a second over 0.1 s is 18. DeltaAngle keeps this right when the angle wraps past
  // 360.
  EXPECT_NEAR(Mathf::DeltaAngle(before, soft->transform().localEulerAngles().z), 18, 0.1f) << "180 degrees a second";
}

TEST_F(GlowFixture, TheZapRingJittersWithinItsRange) {
  Frames(1);
  glow->zapRingJitter = 50;
  glow->SetMode(PlayerGlow::GlowType::ZapRing);
  EXPECT_TRUE(zap->activeSelf());
  EXPECT_FALSE(soft->activeSelf());
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 60; ++i) {
    const float before = zap->transform().localEulerAngles().z;
    Frames(1);
    // Turns the change in one frame back into degrees a second. At these rates a frame turns 25 to
    // 35 degrees, far below the half turn at which DeltaAngle would become ambiguous.
    const float rate = Mathf::DeltaAngle(before, zap->transform().localEulerAngles().z) / 0.1f;
    lo = std::min(lo, rate);
    hi = std::max(hi, rate);
  }
  // The rate is 300 with a jitter of 50 either way; the extra 0.5 allows for rounding in the
  // angles.
  EXPECT_GE(lo, 250 - 0.5f);
  EXPECT_LE(hi, 350 + 0.5f);
  EXPECT_GT(hi - lo, 20) << "drawn anew every frame";
}

TEST_F(GlowFixture, TeleportOutSwitchesItselfOffAfterThreeSecondsTheFirstToFinishWins) {
  Frames(1);
  glow->SetMode(PlayerGlow::GlowType::TeleportOut);
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_FALSE(soft->activeSelf());
  Frames(10);  // a second later, again: a second routine
  glow->SetMode(PlayerGlow::GlowType::TeleportOut);
  // Now 2.9 s after the first call and 1.9 s after the second, so neither routine is done.
  Frames(19);
  EXPECT_EQ(glow->type, PlayerGlow::GlowType::TeleportOut);
  // At 3.1 s the first routine ends the effect, although the second has run for only 2.1 s: a
  // second call does not extend the first.
  Frames(2);  // the first routine's three seconds are up
  EXPECT_EQ(glow->type, PlayerGlow::GlowType::None);
  EXPECT_FALSE(fx->activeSelf());
}

}  // namespace
}  // namespace qm
