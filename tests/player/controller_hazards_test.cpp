// Deaths, the ragdoll, diamonds and the finish line, with a real physics
// world, ragdoll world, screen state machine and follow camera.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/ZapFlash.h"
#include "game/player/Dolly.h"
#include "game/player/FixedUpdateInputFlags.h"
#include "game/player/KillByHeight.h"
#include "game/player/MovingObject.h"
#include "game/player/PlayerController2D.h"
#include "game/player/PlayerGlow.h"
#include "game/player/Puppet.h"
#include "game/player/Rope.h"
#include "game/progress/SavedSettings.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/RagdollLimb.h"
#include "platform/physics/RagdollWorld.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"

namespace qm {
namespace {

// Wires up a small playable game by hand: both physics worlds, a ceiling to hook on to, the game
// and its state manager, the dolly, a water line and a player with a single ragdoll limb. Tests
// steer it through the mouse or by placing the body, then read the state and the trace of effects.
struct HazardFixture : ::testing::Test {
  // Declared ahead of the scene and so destroyed after it, because the settings component in the
  // scene holds a pointer to it.
  Services services;  // with no data folder: a store in memory
  Scene scene;
  PlayerController2D* player = nullptr;
  GameController* game = nullptr;
  GameStateManager* gsm = nullptr;
  Dolly* dolly = nullptr;
  KillByHeight* water = nullptr;
  RagdollLimb* limb = nullptr;
  Body2D* body = nullptr;
  MeshRenderer* torso = nullptr;
  std::shared_ptr<Material> skin = Material::Create("Skin");
  std::shared_ptr<Material> zapped = Material::Create("Zapped");
  // Names of the effects in the order they happened; tests clear it to leave out what came before
  // the part they look at.
  std::vector<std::string> trace;
  Vector3 startPos;
  // Stays at -1 until a ragdoll effect is seen, so a check for 0 or more also proves that the
  // handover took place.
  float limbSpeedAtRagdoll = -1;

  void SetUp() override {
    Input::Reset();
    // The hook is static and captures this fixture, so TearDown has to clear it before the fixture
    // goes away.
    PlayerController2D::effectTrace = [this](std::string_view e) {
      trace.emplace_back(e);
      // Read at the very moment of the handover; a step later gravity would already have changed
      // the speed.
      if (e == "ragdoll") limbSpeedAtRagdoll = limb->velocity().magnitude();
    };
    scene.AddSystem<PhysicsWorld2D>().SetGravity({0, -20});
    scene.AddSystem<RagdollWorld>().SetGravity({0, -20, 0});

    SceneObject& ceiling = scene.CreateObject("Ceiling");
    ceiling.layer = Layers::LayerIndex("Ground");
    // The underside is at y 8. At 200 units wide, the ceiling stays overhead however far a test
    // swings.
    ceiling.transform().SetPosition({0, 8.5f, 0});
    ceiling.AddComponent<BoxCollider2D>(Vector2{200, 1});

    gsm = &scene.CreateObject("GameStateManager").AddComponent<GameStateManager>();
    game = &scene.CreateObject("Game").AddComponent<GameController>();
    game->gameState = gsm;
    game->settings = &scene.CreateObject("Settings").AddComponent<SavedSettings>();
    game->settings->services = &services;
    gsm->game = game;
    dolly = &scene.CreateObject("Rig").AddComponent<Dolly>();
    game->dolly = dolly;

    auto& flags = scene.CreateObject("Input").AddComponent<FixedUpdateInputFlags>();
    auto& tracker = scene.CreateObject("Tracker").AddComponent<MovingObject>();
    SceneObject& p = scene.CreateObject("Player");
    SceneObject& hook = scene.CreateObject("Hook", &p.transform());
    hook.transform().SetLocalPosition({0, 0.5f, 0});
    SceneObject& model = scene.CreateObject("Model", &p.transform());
    torso = &model.AddComponent<MeshRenderer>(MeshBuilder::Box({0.6f, 1.0f, 0.4f}), skin);
    tracker.reportRenderer = torso;
    limb = &model.AddComponent<RagdollLimb>();
    body = &p.AddComponent<Body2D>();
    p.AddComponent<CircleCollider2D>().SetRadius(0.4f);
    // StartAndAttach waits for a null joint to become set, so it counts on this one being gone
    // after the step that ends SetUp.
    auto& sceneJoint = p.AddComponent<DistanceJoint2D>();
    auto& puppet = p.AddComponent<Puppet>();
    auto& glow = scene.CreateObject("Glow").AddComponent<PlayerGlow>();
    player = &p.AddComponent<PlayerController2D>();
    player->body = body;
    player->inputFlags = &flags;
    player->rope = &scene.CreateObject("Rope").AddComponent<Rope>();
    player->joint = &sceneJoint;
    player->visualHookPoint = &hook.transform();
    player->movementTracker = &tracker;
    player->playerRenderer = torso;
    player->zappedMaterial = zapped;
    player->ragdollBodies = {limb};
    player->puppet = &puppet;
    player->glow = &glow;
    player->game = game;
    // With no delay the joint can appear within the three steps that StartAndAttach allows.
    player->createJointAfterSeconds = 0;
    player->retractionRamp = Curve::Constant(2.0f);
    player->windResistanceForSpeed = Curve::Constant(0.0f);
    player->diamondPickupSoundRateLimit = 0.1f;
    game->player = player;

    SceneObject& line = scene.CreateObject("WaterLine");
    // The water line is at y -6; the tests drown the player by placing it at -8.
    line.transform().SetPosition({0, -6, 0});
    water = &scene.CreateObject("KillByHeight").AddComponent<KillByHeight>();
    water->lowerLimit = &line.transform();
    water->player = player;
    water->game = game;
    game->heightLimit = water;
    // Taken before the first step, so it is the place the player was put and not where a step may
    // have carried it. ResetPlayer has to return here.
    startPos = player->transform().position();
    Step();
  }
  void TearDown() override {
    PlayerController2D::effectTrace = nullptr;
    Input::Reset();
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) scene.Frame(scene.time().fixedDeltaTime());
  }
  void StartAndAttach() {
    // Holding the mouse both starts the run and shoots the rope. It stays held on return, so a
    // test that wants the player off the rope must release it.
    Input::SetMouseHeld(true);
    for (int i = 0; i < 3 && !player->joint; ++i) Step();
    ASSERT_NE(player->joint, nullptr);
    ASSERT_TRUE(game->IsPlaying());
  }
};

TEST_F(HazardFixture, ElectrocutedWhileAttached) {
  StartAndAttach();
  Step(5);
  // Drops the effects of the start and the rope, so that the full comparison at the end covers the
  // death alone.
  trace.clear();
  EXPECT_TRUE(player->KillPlayer(PlayerController2D::DeathReason::Electrocuted));
  EXPECT_EQ(player->joint, nullptr) << "the joint goes with its pull";
  EXPECT_FALSE(player->ropeTriggered());
  EXPECT_TRUE(player->IsZapped());
  EXPECT_EQ(dolly->mode(), Dolly::Mode::Electrocuted);
  EXPECT_FALSE(player->KillPlayer(PlayerController2D::DeathReason::Electrocuted)) << "a second death is refused";
  EXPECT_FALSE(player->KillPlayer(PlayerController2D::DeathReason::Drowned));

  // One second of game time held still, flickering every two frames.
  bool sawZapped = false, sawSkin = false;
  const Vector3 held = player->transform().position();
  // 45 steps of 0.02 s make 0.9 s, just inside the zap's second; the ten steps after the loop
  // carry it to 1.1 s and past the end.
  for (int i = 0; i < 45; ++i) {
    Step();
    // Gathered over all frames, since the flicker shows one material at a time and which one a
    // given frame shows doesn't matter.
    sawZapped |= torso->sharedMaterial() == zapped.get();
    sawSkin |= torso->sharedMaterial() == skin.get();
    EXPECT_TRUE(game->IsPlaying()) << "the game hears of it only after the zap, frame " << i;
  }
  EXPECT_TRUE(sawZapped && sawSkin);
  EXPECT_LT(Vector3::Distance(player->transform().position(), held), 0.05f);
  Step(10);
  EXPECT_FALSE(player->IsZapped());
  EXPECT_FALSE(game->IsPlaying());
  EXPECT_EQ(torso->sharedMaterial(), skin.get());
  EXPECT_FALSE(limb->isKinematic()) << "the ragdoll has taken over";
  EXPECT_GE(limbSpeedAtRagdoll, 0.0f);
  EXPECT_LT(limbSpeedAtRagdoll, 0.1f) << "with the near-zero velocity of the held body";
  // The ragdoll takes over before the game is told, so the body is already limp when the run ends.
  const std::vector<std::string> expected = {"zap ring", "camera Electrocuted", "zap sound", "grunt sound", "ragdoll",
                                             "game over"};
  EXPECT_EQ(trace, expected);
}

TEST_F(HazardFixture, TheZapLeavesTheBodyCharredUntilTheNextRun) {
  auto charred = Material::Create("Charred");
  // The fixture leaves this unset, and then the body goes back to its skin after the zap, as the
  // test above expects.
  player->charredMaterial = charred;
  StartAndAttach();
  ASSERT_TRUE(player->KillPlayer(PlayerController2D::DeathReason::Electrocuted));
  Step(60);  // the zap's second, and on
  ASSERT_FALSE(player->IsZapped());
  EXPECT_EQ(torso->sharedMaterial(), charred.get()) << "the death can be read on the body";
  // The skin must be back as soon as this returns; no step runs before the check.
  player->ResetPlayer();
  EXPECT_EQ(torso->sharedMaterial(), skin.get()) << "the next run starts dressed as before";
}

// The screen's flash, on a white image of its own.
struct FlashFixture : HazardFixture {
  ZapFlash* flash = nullptr;
  SceneObject* white = nullptr;
  void SetUp() override {
    // The base comes first, as the flash needs the scene and the game it builds.
    HazardFixture::SetUp();
    flash = &scene.CreateObject("Flash").AddComponent<ZapFlash>();
    white = &scene.CreateObject("White");
    flash->image = &white->AddComponent<Image>();
    flash->game = game;
    // 0.3 s is 15 steps, much shorter than the zap, so a test can see the flash end while the body
    // is still held.
    flash->seconds = 0.3f;
    flash->peakAlpha = 0.8f;
    // Gives the flash a step to start and hide its image before a test looks at it.
    Step();
  }
};

TEST_F(FlashFixture, TheZapFlashesTheScreenOnce) {
  EXPECT_FALSE(white->activeSelf()) << "hidden, and drawn at no cost, before any zap";
  StartAndAttach();
  ASSERT_TRUE(player->KillPlayer(PlayerController2D::DeathReason::Electrocuted));
  // One step is 0.02 s of the 0.3, so the alpha is still near its peak of 0.8.
  Step();
  ASSERT_TRUE(white->activeSelf());
  const float first = flash->image->color.a;
  EXPECT_GT(first, 0.7f);
  Step(5);
  EXPECT_LT(flash->image->color.a, first) << "it fades";
  // 26 steps in all, 0.52 s: past the flash but within the zap.
  Step(20);
  EXPECT_FALSE(white->activeSelf()) << "gone after its time, while the zap still holds the body";
  EXPECT_TRUE(player->IsZapped());
  // Goes on well past the end of the zap, which must not set off a second flash.
  Step(60);
  EXPECT_FALSE(white->activeSelf()) << "one flash a zap";
}

TEST_F(FlashFixture, ADrowningHasItsSplashNotTheFlash) {
  StartAndAttach();
  Input::SetMouseHeld(false);
  // Transform and body are moved together so that they agree whichever is read first in the next
  // step.
  player->transform().SetPosition({0, -8, 0});
  body->SetPosition({0, -8});
  Step(10);
  ASSERT_TRUE(player->IsDead());
  EXPECT_FALSE(white->activeSelf());
}

TEST_F(HazardFixture, ADrownedBodySinksSlowlyInsteadOfDroppingThrough) {
  water->sinkSpeed = 0.8f;
  water->waterDrag = 6;
  StartAndAttach();
  Input::SetMouseHeld(false);
  player->transform().SetPosition({0, -8, 0});
  body->SetPosition({0, -8});
  Step(2);
  ASSERT_TRUE(player->IsDead());
  ASSERT_FALSE(limb->isKinematic());
  const float y = limb->transform().position().y;
  // In free fall the limb would drop about 10 units in this second. At 0.8 a second it should sink
  // somewhat less than one, which the limits of 0.3 and 2 below allow for.
  Step(50);  // a second
  EXPECT_NEAR(limb->velocity().y, -0.8f, 0.25f) << "gravity alone would have it at 20 a second";
  EXPECT_GT(limb->transform().position().y, y - 2.0f);
  EXPECT_LT(limb->transform().position().y, y - 0.3f) << "it still goes down";
  // The limb is shared by all runs, so whatever the water changed on it has to be undone here.
  player->ResetPlayer();
  Step();
  EXPECT_TRUE(limb->useGravity()) << "the next run's ragdoll falls as before";
}

TEST_F(HazardFixture, DrowningOrder) {
  StartAndAttach();
  // The mouse is released first, because a player on the rope doesn't drown.
  Input::SetMouseHeld(false);
  trace.clear();
  player->transform().SetPosition({0, -8, 0});
  body->SetPosition({0, -8});
  Step(2);
  // The death is settled first, ragdoll and then game over; the camera change and the splash
  // follow it.
  const std::vector<std::string> expected = {"ragdoll", "game over", "camera Drowned", "splash"};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(dolly->mode(), Dolly::Mode::Drowned);
  EXPECT_TRUE(water->splashPlayed);
  // The height check goes on running while the body is under the line, and must not splash again.
  Step(30);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "splash"), 1) << "one splash per run";
}

TEST_F(HazardFixture, OnTheRopeBelowTheWaterDoesNotDrownUntilLetGo) {
  StartAndAttach();
  // Hang the player straight below the hook, under the line, on a long rope.
  const Vector3 hook = player->hookedTo();
  player->transform().SetPosition({hook.x, -7, 0});
  body->SetPosition({hook.x, -7});
  // Without speed the player hangs still, so no swing can lift it over the line during the three
  // steps.
  body->SetVelocity({0, 0});
  // Measured to the player's own hook point, 0.5 above its centre. From a hook at y 8 that makes 8
  // + 6.5 = 14.5, so the joint is at its length and doesn't pull the player up.
  player->joint->SetDistance(hook.y - (-7 + 0.5f));
  Step(3);
  EXPECT_TRUE(player->IsOnRope());
  EXPECT_FALSE(player->IsDead());
  Input::SetMouseHeld(false);
  Step(3);
  EXPECT_TRUE(player->IsDead());
  EXPECT_EQ(player->lastDeathReason(), PlayerController2D::DeathReason::Drowned);
}

TEST_F(HazardFixture, InvincibleOnlySplashes) {
  player->invincible = true;
  StartAndAttach();
  // An invincible player refuses the death and the run goes on. The water still gives its splash
  // below, so the splash can't be taken as a sign of a death.
  EXPECT_FALSE(player->KillPlayer(PlayerController2D::DeathReason::Electrocuted));
  Input::SetMouseHeld(false);
  player->transform().SetPosition({0, -8, 0});
  body->SetPosition({0, -8});
  Step(3);
  EXPECT_FALSE(player->IsDead());
  EXPECT_TRUE(water->splashPlayed);
  EXPECT_TRUE(game->IsPlaying());
}

TEST_F(HazardFixture, TenQuickDiamondsCountTenButChimeOncePerWindow) {
  StartAndAttach();
  trace.clear();
  for (int i = 0; i < 10; ++i) {
    player->OnCollectDiamond();
    Step();  // 0.02 s apart: 0.2 s in all, two rate-limit windows of 0.1 s
  }
  EXPECT_EQ(game->diamondsThisGame, 10);
  const auto chimes = std::count(trace.begin(), trace.end(), "gem sound");
  // The window of 0.1 s spans five steps, so the chimes fall at about 0 and 0.1 s. The upper bound
  // of 3 allows for rounding at the edge of a window.
  EXPECT_GE(chimes, 2);
  EXPECT_LE(chimes, 3);
}

TEST_F(HazardFixture, AfterTheFinishLineTheWaterSplashesButNobodyDies) {
  StartAndAttach();
  game->OnFinishLineCrossed();
  EXPECT_TRUE(player->teleportedOut);
  EXPECT_FALSE(torso->enabled()) << "the body teleports out";
  Input::SetMouseHeld(false);
  player->transform().SetPosition({0, -8, 0});
  body->SetPosition({0, -8});
  Step(3);
  EXPECT_FALSE(player->IsDead());
  EXPECT_TRUE(water->splashPlayed);
  // Once teleported out the player refuses any death, by zap as well as by water, so a finished
  // run can't turn into a lost one.
  EXPECT_FALSE(player->KillPlayer(PlayerController2D::DeathReason::Electrocuted));
}

// The figure is many renderers (head, limbs, face, shoes beside the torso):
// every one of them goes at the finish line, and the reset brings back the
// ones it hid, not one it found hidden.
TEST_F(HazardFixture, TheWholeFigureTeleportsOutAndComesBackAtTheReset) {
  player->enableTeleportOutFx = true;
  SceneObject& figure = scene.CreateObject("Figure", &player->transform());
  // The eye hangs under the head, so hiding has to go through the whole tree and not just the
  // direct children. The torso sits under the model, outside this figure, and is checked as well.
  SceneObject& head = scene.CreateObject("Head", &figure.transform());
  auto& headMesh = head.AddComponent<MeshRenderer>(MeshBuilder::Sphere(0.3f, 8), skin);
  auto& eye =
      scene.CreateObject("Eye", &head.transform()).AddComponent<MeshRenderer>(MeshBuilder::Sphere(0.05f, 8), skin);
  auto& shoe = scene.CreateObject("Shoe", &figure.transform())
                   .AddComponent<MeshRenderer>(MeshBuilder::Box({0.2f, 0.1f, 0.3f}), skin);
  // Switched off before the finish line. The reset therefore needs a record of what it hid, since
  // enabling every renderer would show the shoe too.
  shoe.SetEnabled(false);
  player->figure = &figure;
  StartAndAttach();
  game->OnFinishLineCrossed();
  EXPECT_FALSE(headMesh.enabled());
  EXPECT_FALSE(eye.enabled());
  EXPECT_FALSE(torso->enabled());
  player->ResetPlayer();
  EXPECT_TRUE(headMesh.enabled());
  EXPECT_TRUE(eye.enabled());
  EXPECT_TRUE(torso->enabled());
  EXPECT_FALSE(shoe.enabled()) << "hidden before the finish line, and left so";
}

TEST_F(HazardFixture, ResetPutsTheBodyBack) {
  StartAndAttach();
  player->KillPlayer(PlayerController2D::DeathReason::Drowned);
  // Lets the ragdoll fall and tumble for 0.4 s, so that the reset has a moved limb and body to put
  // right.
  Step(20);
  player->ResetPlayer();
  EXPECT_FALSE(player->IsDead());
  // Kinematic again, so the limb follows its transform and no longer falls.
  EXPECT_TRUE(limb->isKinematic());
  EXPECT_LT(Vector3::Distance(player->transform().position(), startPos), 1e-4f);
  EXPECT_LT(Quaternion::Angle(player->transform().rotation(), Quaternion::identity()), 0.01f) << "upright again";
  // After a reset the body is held along x and against turning, with y left free. The comparison
  // is exact, so a further constraint would fail it too.
  EXPECT_EQ(body->constraints(), Body2D::Constraints::FreezePositionX | Body2D::Constraints::FreezeRotation);
}

}  // namespace
}  // namespace qm
