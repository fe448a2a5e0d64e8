// Diamonds picked up by the player's body in a real physics world: counted
// during play, ignored on the game-over screen, paid once per loan.

#include <gtest/gtest.h>

#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/level/BlockTemplates.h"
#include "game/level/Diamond.h"
#include "game/level/DiamondPool.h"
#include "game/player/PlayerController2D.h"
#include "game/player/Puppet.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace qm {
namespace {

struct PickupWorld {
  Scene scene;
  GameController* game = nullptr;
  GameStateManager* state = nullptr;
  Body2D* body = nullptr;
  DiamondPool* pool = nullptr;
  Diamond* diamond = nullptr;
  SceneObject* marker = nullptr;

  PickupWorld() {
    PhysicsWorld2D::For(scene).SetGravity({0, 0});
    // The game controller and screens only answer questions here.
    SceneObject& g = scene.CreateObject("Game");
    game = &g.AddComponent<GameController>();
    game->SetEnabled(false);
    state = &g.AddComponent<GameStateManager>();
    state->SetEnabled(false);
    game->gameState = state;

    SceneObject& p = scene.CreateObject("Player");
    p.tag = "Player";
    p.transform().SetPosition({-10, 0, 0});
    body = &p.AddComponent<Body2D>();
    body->SetGravityScale(0);
    p.AddComponent<CircleCollider2D>(0.45f);
    auto& player = p.AddComponent<PlayerController2D>();
    player.SetEnabled(false);
    player.game = game;
    player.puppet = &p.AddComponent<Puppet>();

    SceneObject& poolObject = scene.CreateObject("Pool");
    pool = &poolObject.AddComponent<DiamondPool>();
    pool->diamondPrefab = BlockTemplates::Diamond(0.5f, Color{0.3f, 0.9f, 1, 1});
    marker = &scene.CreateObject("Marker");
    scene.RunStarts();
    diamond = pool->Spawn({}, marker->transform());
    scene.RunFixedStep();
  }
  // Puts the body on the diamond for a step, then far away for a step.
  void PassThrough() {
    body->SetPosition({0, 0});
    scene.RunFixedStep();
    body->SetPosition({-10, 0});
    scene.RunFixedStep();
  }
  bool shown() const { return diamond->meshRender->enabled(); }
};

TEST(DiamondPickup, DuringPlayCountsOnceHidesAndSparkles) {
  PickupWorld w;
  w.state->SetUiState(GameStateManager::State::Playing);
  ASSERT_TRUE(w.shown());
  w.PassThrough();
  EXPECT_EQ(w.game->diamondsThisGame, 1);
  EXPECT_FALSE(w.shown());
  EXPECT_TRUE(w.diamond->sparkles->isPlaying());
  EXPECT_TRUE(w.diamond->gameObject().activeSelf()) << "a picked-up diamond stays lent until its block goes";
  // Its white ghost pops: shown at once, swelling, gone a moment later.
  ASSERT_TRUE(w.diamond->popRender->enabled());
  w.scene.Frame(w.diamond->popSeconds * 0.5);
  EXPECT_GT(w.diamond->popRender->transform().localScale().x, 1.2f);
  for (int i = 0; i < 10; ++i) w.scene.Frame(w.diamond->popSeconds * 0.2);
  EXPECT_FALSE(w.diamond->popRender->enabled());

  // Swinging back through the hidden diamond pays nothing more.
  w.PassThrough();
  EXPECT_EQ(w.game->diamondsThisGame, 1);

  // Its next loan shows it again, and it counts again.
  w.pool->Despawn(*w.diamond);
  ASSERT_EQ(w.pool->Spawn({}, w.marker->transform()), w.diamond);
  EXPECT_TRUE(w.shown());
  w.scene.RunFixedStep();
  w.PassThrough();
  EXPECT_EQ(w.game->diamondsThisGame, 2);
}

TEST(DiamondPickup, OnTheGameOverScreenNothingHappens) {
  PickupWorld w;
  w.state->SetUiState(GameStateManager::State::GameOver);
  w.PassThrough();
  EXPECT_EQ(w.game->diamondsThisGame, 0);
  EXPECT_TRUE(w.shown());
  EXPECT_FALSE(w.diamond->sparkles->isPlaying());
}

TEST(DiamondPickup, OnlyThePlayerPicksUp) {
  PickupWorld w;
  w.state->SetUiState(GameStateManager::State::Playing);
  w.body->gameObject().tag = "Untagged";
  w.PassThrough();
  EXPECT_EQ(w.game->diamondsThisGame, 0);
  EXPECT_TRUE(w.shown());
}

}  // namespace
}  // namespace qm
