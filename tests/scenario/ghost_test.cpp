// The mission ghost on the whole game, built in this process: with the day's
// best attempt kept, a mission run shows the translucent figure where the
// attempt's path was at the same step; switched off in the settings, or in
// an endless run, there is none; and it has nothing the physics could touch.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "SharedStateSupport.h"
#include "app/Scenes.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/Ghost.h"
#include "game/flow/RunTape.h"
#include "game/flow/RunWatch.h"
#include "game/level/Level.h"
#include "game/progress/SavedSettings.h"
#include "platform/app/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Canvas.h"

namespace qm {
namespace {

// A finger on the play area: a held press, as the space bar gives one.
struct Finger : SceneSystem {
  bool press = false, release = false, escape = false, picture = false;
  void OnPumpEvents() override {
    if (press) {
      Input::SetScriptHeld(true);
      Input::Push({PointerEvent::Type::Down, PointerEvent::Source::Key, {540, 960}, -1});
    }
    if (release) {
      Input::SetScriptHeld(false);
      Input::Push({PointerEvent::Type::Up, PointerEvent::Source::Key, {540, 960}, -1});
    }
    if (escape) Input::PressKey(27);
    if (picture) Input::PressKey(Keys::F12);
    press = release = escape = picture = false;
  }
};

class GhostRun : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      PreferenceStore seed(folder.path() + "/" + PreferenceStore::kFileName);
      seed.SetInt(SavedSettings::Keys::GDPRAccept, 1);
      seed.Save();
    }
    LaunchOptions o;
    o.headless = true;
    o.dataDir = folder.path();
    o.seed = 5;
    o.clock = "2030-06-01T12:00:00";
    engine = std::make_unique<Engine>(o);
    ASSERT_TRUE(engine->ok()) << engine->error();
    engine->scene().BeginLoad();
    std::string error;
    ASSERT_TRUE(BuildScene(*engine, error)) << error;
    engine->scene().EndLoad();
    Scene& s = engine->scene();
    game = s.FindComponent<GameController>();
    ghost = s.FindComponent<Ghost>(true);
    tape = s.FindComponent<RunTape>();
    settings = s.FindComponent<SavedSettings>();
    ASSERT_TRUE(game && ghost && tape && settings);
    finger = &s.AddSystemFirst<Finger>();
    Frames(90);
  }
  void TearDown() override {
    Input::SetScriptHeld(false);
    engine.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->StepFrame();
  }
  // Waits (at most 5 s) for the screen flow to take presses in `state`.
  bool Settle(GameStateManager::State state) {
    for (int i = 0; i < 300; ++i) {
      if (game->gameState->UiState() == state && game->gameState->uiInteractionEnabled()) return true;
      Frames(1);
    }
    return false;
  }
  // A path that climbs steadily to the right, with the rope out.
  void KeepBestAttempt(LevelMode mode, int32_t seed) {
    for (int i = 0; i < 3000; ++i) {
      RunPath::Point p;
      p.x = 0.1f * static_cast<float>(i);
      p.y = 2.0f + 0.01f * static_cast<float>(i);
      p.angle = 10;
      p.rope = true;
      p.hookX = p.x + 3;
      p.hookY = 9;
      p.stretch = 1;
      path.points.push_back(p);
    }
    std::string error;
    std::filesystem::create_directories(tape->folder);
    ASSERT_TRUE(path.Save(tape->folder + "/" + RunTape::MissionPathFile(mode, seed), error)) << error;
  }
  void StartMission() {
    game->gameState->GoToDailyMissions();
    ASSERT_TRUE(Settle(GameStateManager::State::DailyMissions));
    game->StartMission(LevelMode::EasyMission);
    ASSERT_TRUE(Settle(GameStateManager::State::StartMission));
    KeepBestAttempt(LevelMode::EasyMission, game->currentLevel()->CourseSeed());
    finger->press = true;  // the run's press, held
    Frames(30);
  }

  test::TempFolder folder{"qm-ghost"};
  std::unique_ptr<Engine> engine;
  GameController* game = nullptr;
  Ghost* ghost = nullptr;
  RunTape* tape = nullptr;
  SavedSettings* settings = nullptr;
  Finger* finger = nullptr;
  RunPath path;
};

TEST_F(GhostRun, InAMissionTheGhostRunsTheDaysBestAttemptStepByStep) {
  ASSERT_NO_FATAL_FAILURE(StartMission());
  ASSERT_TRUE(tape->recording()) << "the run is on";
  ASSERT_TRUE(ghost->showing());
  const RunPath::Point p = path.At(static_cast<float>(tape->stepInRun()));
  const Vector3 at = ghost->figure->position();
  EXPECT_NEAR(at.x, p.x, 0.11f) << "within a step of the attempt's place";
  EXPECT_NEAR(at.y, p.y, 0.02f);
  EXPECT_NEAR(at.z, ghost->depth, 1e-4f) << "beside the player, not in his way";
  std::vector<Collider2D*> colliders;
  ghost->figure->gameObject().GetComponentsInChildren<Collider2D>(colliders, true);
  EXPECT_TRUE(colliders.empty()) << "nothing of it can touch the player or the course";
  EXPECT_TRUE(ghost->rope->gameObject().activeSelf()) << "rope and all";

  settings->SetGhostEnabled(false);  // the settings' switch
  Frames(1);
  EXPECT_FALSE(ghost->showing());
  EXPECT_FALSE(ghost->figure->gameObject().activeSelf());
}

// WATCH: the run just played, again from its path, with the screens aside;
// back ends it, and at its end the panel is back by itself.
TEST_F(GhostRun, WatchPlaysTheRunJustPlayedAndGivesThePanelBack) {
  ASSERT_TRUE(Settle(GameStateManager::State::Main));
  finger->press = true;
  Frames(50);
  finger->release = true;  // let go for good: the run ends in the water
  for (int i = 0; i < 600 && !game->IsGameOver(); ++i) Frames(1);
  ASSERT_TRUE(game->IsGameOver());
  ASSERT_TRUE(tape->lastRun());
  auto* watch = engine->scene().FindComponent<RunWatch>();
  auto* canvas = engine->scene().FindComponent<Canvas>(true);
  ASSERT_TRUE(watch && canvas);
  ASSERT_TRUE(watch->CanWatch());
  watch->Watch();
  ASSERT_TRUE(watch->watching());
  EXPECT_FALSE(canvas->isActiveAndEnabled()) << "the screens step aside";
  const RunPath& path = tape->lastPath();
  Frames(20);
  // Drawn between the last step's place and the one before (smoothed).
  const RunPath::Point p = path.At(watch->at()), q = path.At(watch->at() - 1);
  EXPECT_NEAR(watch->figure->position().x, p.x, std::fabs(p.x - q.x) + 1e-3f);
  EXPECT_NEAR(watch->figure->position().y, p.y, std::fabs(p.y - q.y) + 1e-3f);
  finger->picture = true;  // F12 in the middle of it: the screens stay aside
  Frames(6);
  EXPECT_TRUE(watch->watching());
  EXPECT_FALSE(canvas->isActiveAndEnabled()) << "the picture gives back only what it hid";
  finger->escape = true;  // back ends it early
  Frames(2);
  EXPECT_FALSE(watch->watching());
  EXPECT_TRUE(canvas->isActiveAndEnabled());
  EXPECT_TRUE(game->IsGameOver()) << "back ended the watch and did nothing more";

  watch->Watch();
  finger->press = true;  // held: double speed
  const float before = watch->at();
  Frames(10);
  EXPECT_GT(watch->at() - before, 12.0f) << "about two path steps a fixed step";
  for (int i = 0; i < 3000 && watch->watching(); ++i) Frames(1);
  EXPECT_FALSE(watch->watching()) << "it ends with the run";
  EXPECT_TRUE(canvas->isActiveAndEnabled());
}

TEST_F(GhostRun, AnEndlessRunHasNoGhost) {
  KeepBestAttempt(LevelMode::EasyMission, 1);
  ASSERT_TRUE(Settle(GameStateManager::State::Main));
  finger->press = true;
  Frames(30);
  ASSERT_TRUE(tape->recording());
  EXPECT_FALSE(ghost->showing());
}

}  // namespace
}  // namespace qm
