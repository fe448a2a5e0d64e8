#pragma once
// The screen-flow animation controller as scene data: which panels each
// screen shows, how they fade and slide in and out, and the transitions on
// the screen state machine's triggers and bools. Every transition the state
// machine starts through its latch ends with EnableUIInteraction; the consent
// screen shows, over everything, while "GDPRAccepted" is false; the tutorial
// hint follows "TutorialReset" and "TutorialLetGo"; "ShowNoThanks" holds back
// the secondary buttons of the panel being entered for a moment; the balance
// pulses on "PulseBalance".
//
// Panels are given as objects with an alpha, so the graph does not care how
// they are drawn.

#include <functional>
#include <string>
#include <vector>

namespace qm {

class AnimationController;
class GameStateManager;
class SceneObject;
class Transform;

struct ScreenPanel {
  SceneObject* root = nullptr;
  std::function<float()> getAlpha;
  std::function<void(float)> setAlpha;
  // Optional: vertical offset of the panel from its resting place, for the
  // slide that comes with a fade-in.
  std::function<void(float)> setOffset;
  // Optional: whether the panel takes taps; a panel stops taking them the
  // moment it starts to leave.
  std::function<void(bool)> setInteractable;

  explicit operator bool() const { return root != nullptr; }
};

struct ScreenFlowTimings {
  float fade = 0.3f;            // seconds of a screen change
  float shopFade = 0.5f;        // the cross-fade into and out of the shop
  float slide = 60.0f;          // how far an entering panel rises, reference pixels
  float noThanksDelay = 1.25f;  // how long a secondary button is held back
  float noThanksFade = 0.25f;
  float pulse = 0.35f;  // the balance pulse
  float pulseScale = 1.25f;
  float tutorialFade = 0.4f;
  float gameOverDelay = 0.0f;  // the death stays in view this long before its panel
};

struct ScreenFlowSetup {
  ScreenPanel title;         // the main screen
  ScreenPanel hud;           // the run's distance
  ScreenPanel missionHud;    // the mission progress bar, mission runs only
  ScreenPanel tutorial;      // holds the hint; shown with the screens a run starts from
  ScreenPanel tutorialHint;  // the hold-and-release hint itself
  ScreenPanel settings;
  ScreenPanel shop;
  ScreenPanel gameOver;
  ScreenPanel gameOverRewarded;
  ScreenPanel missionFailed;
  ScreenPanel missionCompleted;
  ScreenPanel missionBundle;
  ScreenPanel dailyReward;
  ScreenPanel dailyMissions;
  ScreenPanel startMission;
  ScreenPanel notificationsPrompt;
  ScreenPanel gdpr;
  // Held back by "ShowNoThanks": the game-over panels' NO THANKS / CONTINUE
  // and LOSE IT buttons and the chest's decline button.
  std::vector<ScreenPanel> secondaryButtons;
  Transform* balance = nullptr;  // pulsed on "PulseBalance"
  // The scene event that resets the hint's text when the tutorial restarts.
  std::function<void()> resetTutorial;
  ScreenFlowTimings timings;
};

// Names of the screen layer's states, as CurrentStateName(0) reports them.
namespace ScreenFlowState {
inline constexpr const char* Main = "Main";
inline constexpr const char* Settings = "Settings";
inline constexpr const char* Shop = "Shop";
inline constexpr const char* Playing = "Playing";
inline constexpr const char* PlayingMission = "PlayingMission";
inline constexpr const char* GameOver = "GameOver";
inline constexpr const char* GameOverRewarded = "GameOverRewarded";
inline constexpr const char* MissionFailed = "MissionFailed";
inline constexpr const char* MissionCompleted = "MissionCompleted";
inline constexpr const char* MissionBundle = "MissionBundle";
inline constexpr const char* DailyReward = "DailyReward";
inline constexpr const char* DailyMissions = "DailyMissions";
inline constexpr const char* StartMission = "StartMission";
inline constexpr const char* NotificationsPrompt = "NotificationsPrompt";
}  // namespace ScreenFlowState

// Layer indices of the controller built below.
namespace ScreenFlowLayer {
inline constexpr int Screens = 0;
inline constexpr int Consent = 1;
inline constexpr int SecondaryButtons = 2;
inline constexpr int Balance = 3;
inline constexpr int Tutorial = 4;
}  // namespace ScreenFlowLayer

// Adds the screen-flow parameters only (triggers and bools, with their
// starting values).
void AddScreenFlowParameters(AnimationController& anim);

// Adds the parameters, layers, states and transitions to `anim` (which must
// be empty) and binds the end of every screen change to
// gameState.EnableUIInteraction(). Panels not given are left out.
void BuildScreenFlow(AnimationController& anim, GameStateManager& gameState, const ScreenFlowSetup& setup);

}  // namespace qm
