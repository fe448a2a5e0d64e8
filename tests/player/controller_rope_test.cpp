// The rope state machine against a real physics world: a player body under a
// ceiling on "Ground", input driven through the fixed-step flags.

#include <gtest/gtest.h>

#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/player/FixedUpdateInputFlags.h"
#include "game/player/HookTargetIndicator.h"
#include "game/player/PlayerController2D.h"
#include "game/player/Puppet.h"
#include "game/player/Rope.h"
#include "game/progress/SavedSettings.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/services/Services.h"

namespace qm {
namespace {

struct RopeFixture : ::testing::Test {
  Services services;  // with no data folder: a store in memory
  Scene scene;
  PhysicsWorld2D* world = nullptr;
  PlayerController2D* player = nullptr;
  FixedUpdateInputFlags* flags = nullptr;
  Rope* rope = nullptr;
  Body2D* body = nullptr;
  SceneObject* ceiling = nullptr;

  void SetUp() override {
    Input::Reset();
    world = &scene.AddSystem<PhysicsWorld2D>();
    world->SetGravity({0, -20});
  }
  void TearDown() override { Input::Reset(); }

  // Builds the player at the origin; `ceilingY` < 0 means no ceiling. The
  // body is a circle, or a box of `boxSize` when one is given.
  void Build(float ceilingY, float createJointAfter, float uncoil = 0.2f, Vector2 boxSize = {}) {
    if (ceilingY > 0) {
      ceiling = &scene.CreateObject("Ceiling");
      ceiling->layer = Layers::LayerIndex("Ground");
      ceiling->transform().SetPosition({0, ceilingY + 0.5f, 0});
      ceiling->AddComponent<BoxCollider2D>(Vector2{200, 1});
    }
    SceneObject& floor = scene.CreateObject("Floor");  // the player stands still until it fires
    floor.transform().SetPosition({0, boxSize.y > 0 ? -0.6f - boxSize.y * 0.5f : -0.9f, 0});
    floor.AddComponent<BoxCollider2D>(Vector2{4, 1});
    flags = &scene.CreateObject("Input").AddComponent<FixedUpdateInputFlags>();
    rope = &scene.CreateObject("Rope").AddComponent<Rope>();
    SceneObject& p = scene.CreateObject("Player");
    p.layer = Layers::LayerIndex("Player");
    SceneObject& hook = scene.CreateObject("HookPoint", &p.transform());
    hook.transform().SetLocalPosition({0, 0.5f, 0});
    body = &p.AddComponent<Body2D>();
    if (boxSize.x > 0)
      p.AddComponent<BoxCollider2D>(boxSize);
    else
      p.AddComponent<CircleCollider2D>().SetRadius(0.4f);
    body->SetConstraints(Body2D::Constraints::FreezeRotation);
    auto& sceneJoint = p.AddComponent<DistanceJoint2D>();
    sceneJoint.SetAnchor({0, 0.3f});
    player = &p.AddComponent<PlayerController2D>();
    player->body = body;
    player->inputFlags = flags;
    player->puppet = &p.AddComponent<Puppet>();
    player->rope = rope;
    player->joint = &sceneJoint;
    player->visualHookPoint = &hook.transform();
    player->createJointAfterSeconds = createJointAfter;
    player->uncoilTime = uncoil;
    player->ropeXDist = 2.0f;
    player->minRopeLength = 2.0f;
    player->retractionRamp = Curve::Constant(5.0f);
    player->windResistanceForSpeed = Curve::Constant(0.0f);
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) scene.Frame(scene.time().fixedDeltaTime());
  }
  // Holds and steps until the controller has seen the hold: the flags may
  // sample before or after it within one step.
  void HoldUntilFired() {
    Input::SetMouseHeld(true);
    for (int i = 0; i < 2 && !player->ropeTriggered(); ++i) Step();
  }
};

TEST_F(RopeFixture, StartTakesTheSceneJointsAnchorAndDestroysIt) {
  Build(8, 0.06f);
  Step();
  EXPECT_EQ(player->joint, nullptr);
  EXPECT_EQ(player->gameObject().GetComponent<DistanceJoint2D>(), nullptr);
  EXPECT_FLOAT_EQ(player->DistanceTraveled(), 0.0f);
}

TEST_F(RopeFixture, NoGroundAboveMeansNoRope) {
  Build(-1, 0.06f);
  Step();
  Input::SetMouseHeld(true);
  Step(20);
  EXPECT_FALSE(player->ropeTriggered());
  EXPECT_EQ(player->joint, nullptr);
}

TEST_F(RopeFixture, JointIsMadeByTheHookingRoutineAfterTheDelay) {
  Build(8, 0.06f);
  Step();
  HoldUntilFired();  // rope out, no joint yet
  EXPECT_TRUE(player->ropeTriggered());
  EXPECT_EQ(player->joint, nullptr);
  EXPECT_NEAR(player->hookedTo().x, 2.0f, 1e-4);
  EXPECT_NEAR(player->hookedTo().y, 8.0f, 1e-3);
  int stepsToJoint = 0;
  while (!player->joint && stepsToJoint < 50) {
    Step();
    ++stepsToJoint;
  }
  ASSERT_NE(player->joint, nullptr);
  // The routine's epoch is the step after firing; 0.06 s is three steps later.
  EXPECT_GE(stepsToJoint, 4);
  EXPECT_LE(stepsToJoint, 5);
}

TEST_F(RopeFixture, ZeroDelayMakesTheJointAtFiring) {
  Build(8, 0.0f);
  Step();
  HoldUntilFired();
  ASSERT_NE(player->joint, nullptr);
  DistanceJoint2D* made = player->joint;
  // The hooking routine did not make the joint, so it ends through its missed
  // branch when the uncoil completes; the joint stays.
  bool missedBranchSeen = false;
  for (int i = 0; i < 20; ++i) {
    Step();
    missedBranchSeen |= !player->ropeTriggered();
    EXPECT_EQ(player->joint, made);
  }
  EXPECT_TRUE(missedBranchSeen);
}

TEST_F(RopeFixture, DelayAboveUncoilTimeAlwaysMisses) {
  Build(8, 0.5f, 0.2f);
  Step();
  Input::SetMouseHeld(true);
  Step(15);
  EXPECT_EQ(player->joint, nullptr);
  Input::SetMouseHeld(false);
  Step(2);
  EXPECT_FALSE(player->ropeTriggered());
}

TEST_F(RopeFixture, AReleaseBeforeTheBiteStillBitesThenLetsGo) {
  Build(8, 0.1f);
  Step();
  HoldUntilFired();
  Step();
  Input::SetMouseHeld(false);
  bool bit = false;
  for (int i = 0; i < 12; ++i) {
    Step();
    bit = bit || player->joint != nullptr;
  }
  EXPECT_TRUE(bit) << "the rope goes on to its bite";
  EXPECT_EQ(player->joint, nullptr) << "and the release lets go of it";
  EXPECT_FALSE(player->ropeTriggered());
  EXPECT_FLOAT_EQ(player->stretching(), 0.0f);
  HoldUntilFired();
  EXPECT_TRUE(player->ropeTriggered()) << "the next hold fires a new rope";
}

// A release after the bite but while the rope still uncoils lets go for
// good: the hooking routine used to find the joint gone and bite again at
// once, leaving a rope on the body with none fired. Every moment of release
// from the bite to the end of the uncoiling, and a second press during the
// first rope's uncoiling.
TEST_F(RopeFixture, AReleaseAfterTheBiteWhileUncoilingLetsGoForGood) {
  Build(8, 0.06f, 0.3f);
  Step();
  auto expectNoStrayRope = [&](const char* when) {
    for (int i = 0; i < 20; ++i) {
      Step();
      EXPECT_FALSE(player->joint != nullptr && !player->ropeTriggered()) << when << ", step " << i;
    }
    EXPECT_EQ(player->joint, nullptr) << when;
  };
  for (int after = 0; after < 10; ++after) {
    SCOPED_TRACE("released " + std::to_string(after) + " steps after the bite");
    HoldUntilFired();
    for (int i = 0; i < 10 && player->joint == nullptr; ++i) Step();
    ASSERT_NE(player->joint, nullptr) << "the rope bit";
    Step(after);
    ASSERT_LT(player->stretching(), 1.0f) << "still uncoiling";
    Input::SetMouseHeld(false);
    expectNoStrayRope("after the release");
  }
  // Fired, let go before its bite, fired again while the first still uncoils.
  HoldUntilFired();
  Input::SetMouseHeld(false);
  for (int i = 0; i < 6 && player->ropeTriggered(); ++i) Step();
  HoldUntilFired();
  for (int i = 0; i < 10 && player->joint == nullptr; ++i) Step();
  ASSERT_NE(player->joint, nullptr) << "the second rope bit";
  Input::SetMouseHeld(false);
  expectNoStrayRope("after the second release");
}

// What collides is what is drawn: the body's box turns with the figure,
// whatever the physics would make of the pull on it.
TEST_F(RopeFixture, TheBodyTurnsWithTheFigure) {
  Build(8, 0.0f);
  Step();
  Input::SetMouseHeld(true);
  float most = 0;
  for (int i = 0; i < 40; ++i) {
    Step();
    EXPECT_NEAR(Mathf::DeltaAngle(body->rotation(), player->puppet->currentAngle()), 0.0f, 1e-3f) << "step " << i;
    most = std::max(most, std::fabs(player->puppet->currentAngle()));
  }
  EXPECT_GT(most, 5.0f) << "the figure did turn on the rope";
  EXPECT_NEAR(body->angularVelocity(), 0.0f, 1e-4f) << "the physics does not spin it";
  Input::SetMouseHeld(false);
  for (int i = 0; i < 30; ++i) {
    Step();
    EXPECT_NEAR(Mathf::DeltaAngle(body->rotation(), player->puppet->currentAngle()), 0.0f, 1e-3f)
        << "flying, step " << i;
  }
}

TEST_F(RopeFixture, RetractionFollowsTheRampAndStopsAtTheMinimum) {
  Build(8, 0.0f);
  player->yankPower = 0;
  Step();
  HoldUntilFired();
  ASSERT_NE(player->joint, nullptr);
  float start = player->joint->distance();
  Step();  // the expiry routine's first pass shortens at once
  EXPECT_NEAR(player->joint->distance(), start - 5.0f * 0.02f, 1e-4);
  float prev = player->joint->distance();
  Step();
  EXPECT_NEAR(player->joint->distance(), prev - 0.1f, 1e-4);
  Vector3 pull = player->ropeVector();
  EXPECT_NEAR(pull.magnitude(), 5.0f / 0.02f, 1e-2) << "speed over the fixed step, as a force";
  Step(200);
  EXPECT_NEAR(player->joint->distance(), 2.0f, 1e-5);
  EXPECT_NEAR(player->ropeVector().magnitude(), 0.0f, 1e-3) << "at the minimum the stored pull is zero";
}

class YankTest : public RopeFixture, public ::testing::WithParamInterface<float> {};

TEST_P(YankTest, NewJointIsShorterByTheYankButNotBelowTheMinimum) {
  Build(8, 0.0f);
  player->yankPower = GetParam();
  Step();
  const Vector3 from = player->visualHookPoint->position();
  const float straight = Vector3::Distance(from, {from.x + 2.0f, 8.0f, 0});
  HoldUntilFired();
  ASSERT_NE(player->joint, nullptr);
  // The expiry routine's first step runs in the pass of the step that made it.
  const float made = std::max(straight - GetParam(), 2.0f);
  EXPECT_NEAR(player->joint->distance(), std::max(made - 5.0f * 0.02f, 2.0f), 5e-3);
}
INSTANTIATE_TEST_SUITE_P(Yank, YankTest, ::testing::Values(0.0f, 1.5f, 100.0f));

TEST_F(RopeFixture, ReleasingDestroysTheJointWithAPull) {
  Build(8, 0.0f);
  Step();
  Input::SetMouseHeld(true);
  Step(10);
  ASSERT_NE(player->joint, nullptr);
  Input::SetMouseHeld(false);
  Step(2);
  EXPECT_EQ(player->joint, nullptr);
  EXPECT_FALSE(player->ropeTriggered());
}

// A reset with the rope out (a run left with back while the press holds it),
// before the bite and after it: the rope is taken in at once and stays in
// while the press is held, the body stays where the reset put it, and only a
// fresh press fires again.
struct RopeResetFixture : RopeFixture, ::testing::WithParamInterface<int> {};

TEST_P(RopeResetFixture, AResetWithTheRopeOutTakesItInAndSpendsThePress) {
  const int stepsHeld = GetParam();
  Build(8, 0.06f, 0.3f);
  Step();
  HoldUntilFired();
  Step(stepsHeld);
  ASSERT_TRUE(player->ropeTriggered());
  ASSERT_EQ(player->joint != nullptr, stepsHeld > 3) << "the case is on the side of the bite it means";
  player->ResetPlayer();
  for (int i = 0; i < 30; ++i) {
    Step();
    EXPECT_EQ(player->joint, nullptr) << "step " << i;
    EXPECT_FALSE(player->ropeTriggered()) << "step " << i;
  }
  EXPECT_LT(body->position().magnitude(), 0.5f) << "no rope pulls the body away from where it was put";
  Input::SetMouseHeld(false);
  Step(2);
  HoldUntilFired();
  EXPECT_TRUE(player->ropeTriggered()) << "a fresh press fires";
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterTheBite, RopeResetFixture, ::testing::Values(1, 12));

// The reticle shows the hit point while aiming, the hooked point while a rope
// uncoils, and hides on a fully uncoiled rope and outside play.
TEST_F(RopeFixture, ReticleRules) {
  Build(8, 0.1f);
  auto& gsm = scene.CreateObject("GameStateManager").AddComponent<GameStateManager>();
  auto& game = scene.CreateObject("Game").AddComponent<GameController>();
  game.gameState = &gsm;
  game.settings = &scene.CreateObject("Settings").AddComponent<SavedSettings>();
  game.settings->services = &services;
  player->game = &game;
  SceneObject& reticleObj = scene.CreateObject("Reticle");
  player->reticle = &reticleObj.AddComponent<HookTargetIndicator>();
  Step();
  EXPECT_FALSE(reticleObj.activeSelf()) << "not on the title screen";
  game.OnIsPlaying();
  ASSERT_EQ(gsm.UiState(), GameStateManager::State::Playing);
  Step();
  EXPECT_TRUE(reticleObj.activeSelf()) << "aiming at the ceiling during play";
  HoldUntilFired();
  Step(3);
  EXPECT_TRUE(reticleObj.activeSelf()) << "the rope is uncoiling";
  Step(15);
  ASSERT_NE(player->joint, nullptr);
  EXPECT_FALSE(reticleObj.activeSelf()) << "hidden on a fully uncoiled rope";
}

TEST_F(RopeFixture, NothingHappensInGameOverOrWithoutConsent) {
  Build(8, 0.0f);
  auto& gsm = scene.CreateObject("GameStateManager").AddComponent<GameStateManager>();
  auto& game = scene.CreateObject("Game").AddComponent<GameController>();
  game.gameState = &gsm;
  game.settings = &scene.CreateObject("Settings").AddComponent<SavedSettings>();
  game.settings->services = &services;
  player->game = &game;
  Step();
  gsm.SetUiState(GameStateManager::State::GameOver);
  Input::SetMouseHeld(true);
  Step(5);
  EXPECT_FALSE(player->ropeTriggered());
  EXPECT_EQ(player->joint, nullptr);
}

// The box turns with the figure, but a turn that would push it into the roof
// waits: the solver would throw the body off its swing to get it out.
TEST_F(RopeFixture, ATurnIntoTheRoofWaitsUntilTheBoxClearsIt) {
  // Lying flat, a 0.7 x 2.1 box reaches 0.35 up, under a roof at 0.6;
  // standing up (the figure's angle at rest) it would reach 1.05.
  Build(0.6f, 0.06f, 0.2f, {0.7f, 2.1f});
  world->SetGravity({0, 0});
  body->SetRotation(90);
  Step(3);
  EXPECT_NEAR(body->rotation(), 90, 1e-3) << "standing up would push into the roof";
  EXPECT_LT(body->position().magnitude(), 1e-3f) << "nothing pushed the body";
  EXPECT_LT(body->velocity().magnitude(), 1e-3f);

  // A turn that keeps clear is made at once (tilted by 10 degrees, it
  // reaches 0.53 up).
  player->TurnWithFigure(80);
  EXPECT_NEAR(body->rotation(), 80, 1e-3);

  // Away from the roof the box follows the figure again.
  body->SetPosition({0, -2.5f});
  Step();
  EXPECT_NEAR(body->rotation(), 0, 1e-3);
}

}  // namespace
}  // namespace qm
