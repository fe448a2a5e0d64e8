#pragma once
// The screen state machine: which screen is showing, and the one way to move
// between screens. Every transition it starts passes one latch, the UI
// interaction flag: a trigger may go to the screen-flow animation only while
// the latch is open; firing it closes the latch, and the animation reopens it
// (EnableUIInteraction) when the transition has played. A second tap, or a
// second request from code, during a running transition is refused.

#include <cstdint>
#include <string_view>

#include "game/services/ServicesHost.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Component.h"

namespace qm {

class DirectorBooth;
class ShopUi;
class DailyRewardUi;
class GameController;
class SavedSettings;
class UiController;
class DailyMissionsUI;
struct Costume;
struct Backpack;

class GameStateManager : public Component, public ConsentHost {
 public:
  enum class State : int32_t {
    Main = 0,
    Settings = 1,
    Shop = 2,
    Playing = 3,
    GameOver = 4,
    DailyReward = 5,
    GDPR = 6,
    DailyMissions = 7,
    StartMission = 8,
    NotificationsPrompt = 9,
  };
  static std::string_view StateName(State s);

  // Editor-set.
  AnimationController* anim = nullptr;  // the screen-flow controller
  DirectorBooth* directorBooth = nullptr;
  ShopUi* shopUi = nullptr;
  DailyRewardUi* dailyRewardUi = nullptr;
  GameController* game = nullptr;
  SavedSettings* settings = nullptr;
  UiController* uiController = nullptr;
  DailyMissionsUI* missionsUI = nullptr;

  // Parameter ids of the screen-flow controller, hashed once.
  static inline const int GoToShop = AnimationController::StringToHash("GoToShop");
  static inline const int ShowDailyReward = AnimationController::StringToHash("ShowDailyReward");
  static inline const int PlayGame = AnimationController::StringToHash("PlayGame");
  static inline const int GoToSettings = AnimationController::StringToHash("GoToSettings");
  static inline const int DailyMissions = AnimationController::StringToHash("GoToDailyMissions");
  static inline const int GoToGameOver = AnimationController::StringToHash("GoToGameOver");
  static inline const int GoToGameOverRewarded = AnimationController::StringToHash("GoToGameOverRewarded");
  static inline const int ReturnToMainMenu = AnimationController::StringToHash("ReturnToMainMenu");
  static inline const int IsRewardAvatar = AnimationController::StringToHash("IsRewardAvatar");
  static inline const int GdprAccepted = AnimationController::StringToHash("GDPRAccepted");
  static inline const int TutorialLetGo = AnimationController::StringToHash("TutorialLetGo");
  static inline const int TutorialReset = AnimationController::StringToHash("TutorialReset");
  static inline const int StartMission = AnimationController::StringToHash("StartMission");
  static inline const int GotoMissionsCompletedRewarded =
      AnimationController::StringToHash("GotoMissionsCompletedRewarded");
  static inline const int GotoMissionCompleted = AnimationController::StringToHash("GotoMissionCompleted");
  static inline const int ReturnToMissionMenu = AnimationController::StringToHash("ReturnToMissionMenu");
  static inline const int PromptForNotifications = AnimationController::StringToHash("PromptForNotifications");
  static inline const int ShowNoThanks = AnimationController::StringToHash("ShowNoThanks");
  // Tells the game-over transition whether the run was a mission, so the
  // flow can pick the mission-failed panel over the plain one.
  static inline const int MissionRun = AnimationController::StringToHash("MissionRun");
  // The balance pulse fired on `anim` by the game controller and the flurry.
  static inline const int PulseBalance = AnimationController::StringToHash("PulseBalance");

  // Seconds the daily chest waits after every return to the main screen.
  static constexpr float ChestTimePushback = 2.0f;

  State UiState() const { return _uiState; }
  // Setting Main enters the main screen (fresh chest offer, tutorial reset).
  void SetUiState(State s);
  bool IsGameOver() const { return _uiState == State::GameOver; }
  bool uiInteractionEnabled() const { return _uiInteractionEnabled; }

  // One operation per user intent; each acts only from given states.
  bool OnPlayGame();
  void OnShowDailyReward();
  void OnHideDailyReward();
  void ShowPromptForNotifications();
  void HidePromptForNotifications();
  void OnSettingsButtonPressed();
  void OnShopButtonPressed();
  void GoToDailyMissions();
  void StartDailyMission();
  void OnPlayerDied(const Costume* reward, bool missionMode);
  void OnMissionCompleted(bool allCompleted, const Costume* rewardCostume, const Backpack* rewardBackpack);
  void ExitGameOverRewarded();
  void ExitMissionsRewarded();
  void OnRestart();
  void OnReturnToMissionsMenu();
  void OnBackButtonPressed();
  void ShowGdpr();
  void HideGdpr() override;
  void EnableUIInteraction();
  void SetTutorialRopeEngaged(bool engaged);

  int executionOrder() const override;
  void Start() override;

 private:
  // The end of a run reported while the run's own start transition still
  // holds the latch; replayed when the latch reopens, so that an early death
  // still reaches its game-over panel.
  struct PendingRunEnd {
    enum class Kind { None, Died, Completed } kind = Kind::None;
    const Costume* costume = nullptr;
    const Backpack* backpack = nullptr;
    bool flag = false;  // missionMode, or allCompleted
  };

  bool TriggerTransition(int triggerId);
  void EnterMain();
  void PushBackChest();
  void UpdateAttemptLabel();
  void HoldRunEnd(PendingRunEnd p);
  void LeaveMissionRun();

  bool _uiInteractionEnabled = true;
  State _uiState = State::Main;
  int _lastSeenLivesCount = 0;
  PendingRunEnd _pending;
};

}  // namespace qm
