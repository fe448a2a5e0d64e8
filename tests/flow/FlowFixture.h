#pragma once
// The screen state machine on a real scene: the settings store on a real
// preference file in a temporary folder, a settable clock, the game
// controller, and the screen-flow controller, either bare (its parameters
// only, so fired triggers stay visible) or with the full screen graph over
// plain panels that only keep an alpha.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SharedStateSupport.h"
#include "game/catalogue/ShopInventory.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/ScreenFlow.h"
#include "game/meta/DailyMissionsUI.h"
#include "game/progress/SavedSettings.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/StartupProblems.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/Services.h"

namespace qm {

using State = GameStateManager::State;

inline const std::vector<State>& AllStates() {
  static const std::vector<State> all = {
      State::Main,        State::Settings, State::Shop,          State::Playing,      State::GameOver,
      State::DailyReward, State::GDPR,     State::DailyMissions, State::StartMission, State::NotificationsPrompt};
  return all;
}

// The triggers the state machine sends through its latch.
inline const std::vector<std::pair<const char*, int>>& LatchedTriggers() {
  using G = GameStateManager;
  static const std::vector<std::pair<const char*, int>> all = {
      {"GoToShop", G::GoToShop},
      {"ShowDailyReward", G::ShowDailyReward},
      {"PlayGame", G::PlayGame},
      {"GoToSettings", G::GoToSettings},
      {"GoToDailyMissions", G::DailyMissions},
      {"GoToGameOver", G::GoToGameOver},
      {"GoToGameOverRewarded", G::GoToGameOverRewarded},
      {"ReturnToMainMenu", G::ReturnToMainMenu},
      {"StartMission", G::StartMission},
      {"GotoMissionsCompletedRewarded", G::GotoMissionsCompletedRewarded},
      {"GotoMissionCompleted", G::GotoMissionCompleted},
      {"ReturnToMissionMenu", G::ReturnToMissionMenu},
      {"PromptForNotifications", G::PromptForNotifications},
  };
  return all;
}

class FlowFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    dir = _folder.path();
    Application::SetDataPath(dir);
    Application::ResetQuit();
    services = std::make_unique<Services>();
    StartupProblems::Clear();
    now = DateTime::FromLocal(2025, 6, 1, 12, 0, 0, 0, 0);
    test::QuietLogAndSetClock(now, 0);
    Costume c;
    c.Uid = "c.base";
    c.ItemName = "Base";
    c.InitiallyUnlocked = true;
    Backpack b;
    b.Uid = "b.base";
    b.ItemName = "Base pack";
    b.InitiallyUnlocked = true;
    inv.costumes = {c};
    inv.backpacks = {b};
  }

  void TearDown() override {
    scene.reset();
    services.reset();
    StartupProblems::Clear();
    test::RestoreLogAndClock();
    Application::SetDataPath("");
    Application::ResetQuit();
  }

  // Stores values before the launch, as an earlier session would have.
  void Stored(const std::string& key, int value) {
    services->prefs().SetInt(key, value);
    services->prefs().Save();
  }

  // Builds the scene and runs the start-up. With `graph` the screen-flow
  // controller gets the full screen graph over plain panels.
  void Launch(bool consent = true, bool graph = false) {
    if (consent) Stored(SavedSettings::Keys::GDPRAccept, 1);
    scene = std::make_unique<Scene>();
    AnimationSystem::Ensure(*scene);
    settings = &scene->CreateObject("Settings").AddComponent<SavedSettings>();
    settings->services = services.get();
    settings->shopInventory = &inv;
    SceneObject& flow = scene->CreateObject("ScreenFlow");
    anim = &flow.AddComponent<AnimationController>();
    gsm = &flow.AddComponent<GameStateManager>();
    missions = &scene->CreateObject("Missions").AddComponent<DailyMissionsUI>();
    game = &scene->CreateObject("Game").AddComponent<GameController>();
    game->gameState = gsm;
    game->settings = settings;
    settings->game.OnGdprChanged = [this] {
      if (!settings->GdprAccept()) gsm->ShowGdpr();
    };
    gsm->anim = anim;
    gsm->game = game;
    gsm->settings = settings;
    gsm->missionsUI = missions;
    if (graph) {
      BuildPanels();
      BuildScreenFlow(*anim, *gsm, setup);
    } else {
      // A bare controller: no layers take the triggers, so they stay set.
      AddScreenFlowParameters(*anim);
    }
    if (beforeStart) beforeStart();
    scene->RunStarts();
  }

  void BuildPanels() {
    auto panel = [this](const char* name) {
      SceneObject& o = scene->CreateObject(name);
      o.SetActive(false);
      alpha[name] = 0;
      ScreenPanel p;
      p.root = &o;
      std::string key = name;
      p.getAlpha = [this, key] { return alpha[key]; };
      p.setAlpha = [this, key](float a) { alpha[key] = a; };
      return p;
    };
    setup.title = panel("Title");
    setup.hud = panel("Hud");
    setup.missionHud = panel("MissionHud");
    setup.settings = panel("SettingsPanel");
    setup.shop = panel("ShopPanel");
    setup.gameOver = panel("GameOverPanel");
    setup.gameOverRewarded = panel("RewardPanel");
    setup.missionFailed = panel("MissionFailedPanel");
    setup.missionCompleted = panel("MissionCompletedPanel");
    setup.missionBundle = panel("MissionBundlePanel");
    setup.dailyReward = panel("ChestPanel");
    setup.dailyMissions = panel("MissionsPanel");
    setup.startMission = panel("StartMissionPanel");
    setup.notificationsPrompt = panel("NotificationsPanel");
    setup.gdpr = panel("ConsentPanel");
    setup.tutorialHint = panel("TutorialHint");
    ScreenPanel holder;
    holder.root = &scene->CreateObject("TutorialHolder");
    setup.tutorial = holder;
    setup.secondaryButtons = {panel("ContinueButton")};
    setup.resetTutorial = [this] { ++tutorialResets; };
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Frame(kFrame);
  }
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

  // Runs frames until the latch reopens; false if it stays closed for 3 s.
  bool SettleLatch() {
    for (int i = 0; i < 180; ++i) {
      if (gsm->uiInteractionEnabled()) return true;
      scene->Frame(kFrame);
    }
    return gsm->uiInteractionEnabled();
  }

  bool Fired(int trigger) const { return anim->IsTriggerSet(trigger); }
  std::vector<std::string> FiredLatched() const {
    std::vector<std::string> out;
    for (auto& [name, id] : LatchedTriggers())
      if (anim->IsTriggerSet(id)) out.push_back(name);
    return out;
  }
  void ClearTriggers() {
    for (auto& [name, id] : LatchedTriggers()) anim->ResetTrigger(id);
    anim->ResetTrigger(GameStateManager::ShowNoThanks);
    anim->ResetTrigger(GameStateManager::TutorialReset);
  }
  // Puts the machine on a screen with the latch open.
  void On(State s) {
    gsm->SetUiState(s);
    gsm->EnableUIInteraction();
    ClearTriggers();
  }
  bool Visible(const std::string& panel) const {
    SceneObject* o = scene->FindIncludingInactive(panel);
    return o && o->activeSelf() && alpha.at(panel) > 0.99f;
  }
  // Panels of the screen layer that are live now.
  std::vector<std::string> LivePanels() const {
    std::vector<std::string> out;
    for (auto& [name, a] : alpha) {
      SceneObject* o = scene->FindIncludingInactive(name);
      if (o && o->activeSelf() && name != "ContinueButton" && name != "TutorialHint") out.push_back(name);
    }
    return out;
  }
  int AcceptedTransitions() const { return EngineLog::CountRecent("interaction is enabled"); }

  test::TempFolder _folder{"qm-flow"};
  std::string dir;
  DateTime now;
  ShopInventory inv;
  std::unique_ptr<Services> services;
  std::unique_ptr<Scene> scene;
  SavedSettings* settings = nullptr;
  AnimationController* anim = nullptr;
  GameStateManager* gsm = nullptr;
  GameController* game = nullptr;
  DailyMissionsUI* missions = nullptr;
  ScreenFlowSetup setup;
  std::map<std::string, float> alpha;
  int tutorialResets = 0;
  // Runs after the wiring and before the start-up, to add more pieces.
  std::function<void()> beforeStart;
};

}  // namespace qm
