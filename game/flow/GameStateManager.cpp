#include "game/flow/GameStateManager.h"

#include "game/GameTexts.h"

#include <string>

#include "game/ExecutionOrder.h"
#include "game/catalogue/Backpack.h"
#include "game/catalogue/Costume.h"
#include "game/flow/DirectorBooth.h"
#include "game/flow/GameController.h"
#include "game/flow/UiController.h"
#include "game/meta/DailyMissionsUI.h"
#include "game/meta/DailyRewardUi.h"
#include "game/meta/ShopUi.h"
#include "game/progress/SavedSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"

namespace qm {

// The switch has no default, so a compiler can warn when a new state is left out. The views point
// at string literals and stay valid for the whole program.
std::string_view GameStateManager::StateName(State s) {
  switch (s) {
    case State::Main: return "Main";
    case State::Settings: return "Settings";
    case State::Shop: return "Shop";
    case State::Playing: return "Playing";
    case State::GameOver: return "GameOver";
    case State::DailyReward: return "DailyReward";
    case State::GDPR: return "GDPR";
    case State::DailyMissions: return "DailyMissions";
    case State::StartMission: return "StartMission";
    case State::NotificationsPrompt: return "NotificationsPrompt";
  }
  return "Unknown";
}

int GameStateManager::executionOrder() const { return ExecutionOrder::GameStateManager; }

// The main screen is entered first because ShowGdpr then overwrites the state; in the other order
// a player without consent would end up on Main. The lives count is seeded here so that the first
// return from a mission has something to compare with.
void GameStateManager::Start() {
  EnterMain();
  if (settings && !settings->GdprAccept()) ShowGdpr();
  UpdateAttemptLabel();
  _lastSeenLivesCount = settings ? settings->MissionLives() : 0;
}

// Records the state only: no transition is fired and the latch is not touched, so callers trigger
// the animation themselves beforehand.
void GameStateManager::SetUiState(State s) {
  if (s == State::Main)
    EnterMain();
  else
    _uiState = s;
}

void GameStateManager::EnterMain() {
  if (dailyRewardUi) dailyRewardUi->ResetOffer();
  if (anim) anim->SetTrigger(TutorialReset);
  _uiState = State::Main;
  // Whatever way the main screen comes back (a run left with back counts
  // too), it shows the figures of now, not those of when it was last drawn.
  UpdateAttemptLabel();
  if (uiController) uiController->WriteCountdown();
}

// On refusal nothing changes. Callers test the screen before calling, joined by a short-circuit,
// so that a request from the wrong screen cannot use up the latch. The latch closes even without
// an animator, and then only EnableUIInteraction opens it again.
bool GameStateManager::TriggerTransition(int triggerId) {
  if (!_uiInteractionEnabled) return false;
  EngineLog::Info("interaction is enabled");
  _uiInteractionEnabled = false;
  if (anim) anim->SetTrigger(triggerId);
  return true;
}

void GameStateManager::EnableUIInteraction() {
  _uiInteractionEnabled = true;
  if (_pending.kind == PendingRunEnd::Kind::None) return;
  // Copied and cleared before the replay, because the handlers below may hold a run end again and
  // a later clear would wipe it. The latch is already open, so their transition can pass.
  PendingRunEnd p = _pending;
  _pending = {};
  // If the run was left in the meantime, its held end is dropped.
  if (_uiState != State::Playing) return;
  if (p.kind == PendingRunEnd::Kind::Died)
    OnPlayerDied(p.costume, p.flag);
  else
    OnMissionCompleted(p.flag, p.costume, p.backpack);
}

// There is one slot: a second end reported before the replay replaces the first.
void GameStateManager::HoldRunEnd(PendingRunEnd p) { _pending = p; }

void GameStateManager::PushBackChest() {
  if (game) game->canShowChestAfter = Clock::Now().AddSeconds(ChestTimePushback);
}

void GameStateManager::UpdateAttemptLabel() {
  if (uiController && settings)
    UiController::WriteText(uiController->attemptCount,
                            GameTexts::Fill(uiController->Texts().attempt,
                                            std::to_string(static_cast<int64_t>(settings->AttemptCount()) + 1)));
}

// Returns true only when the run may begin. For a mission this is the second step, after
// StartDailyMission, whose own transition must have finished first.
bool GameStateManager::OnPlayGame() {
  if (_uiState != State::Main && _uiState != State::GameOver && _uiState != State::StartMission) return false;
  if (!TriggerTransition(PlayGame)) return false;
  _uiState = State::Playing;
  return true;
}

void GameStateManager::OnShowDailyReward() {
  if (_uiState != State::Main || !TriggerTransition(ShowDailyReward)) return;
  _uiState = State::DailyReward;
  if (directorBooth) directorBooth->OnShowRewardChest();
  if (anim) anim->SetTrigger(ShowNoThanks);
}

void GameStateManager::OnHideDailyReward() {
  if (_uiState != State::DailyReward || !TriggerTransition(ReturnToMainMenu)) return;
  SetUiState(State::Main);
  PushBackChest();
  if (directorBooth) directorBooth->OnCutToGame();
}

// Once this succeeds, OnHideDailyReward no longer acts, and HidePromptForNotifications becomes the
// way back to the main screen.
void GameStateManager::ShowPromptForNotifications() {
  if (_uiState != State::DailyReward || !TriggerTransition(PromptForNotifications)) return;
  _uiState = State::NotificationsPrompt;
}

void GameStateManager::HidePromptForNotifications() {
  if (_uiState != State::NotificationsPrompt || !TriggerTransition(ReturnToMainMenu)) return;
  SetUiState(State::Main);
  PushBackChest();
  if (directorBooth) directorBooth->OnCutToGame();
}

void GameStateManager::OnSettingsButtonPressed() {
  if (_uiState != State::Main || !TriggerTransition(GoToSettings)) return;
  if (settings) settings->TelemetryEvent(SavedSettings::Telemetry::NavigateTo, "settings_open");
  _uiState = State::Settings;
}

void GameStateManager::OnShopButtonPressed() {
  if (_uiState != State::Main || !TriggerTransition(GoToShop)) return;
  _uiState = State::Shop;
  if (settings) settings->TelemetryEvent(SavedSettings::Telemetry::NavigateTo, "shop_open");
  if (shopUi) shopUi->OnOpening();
  if (directorBooth) directorBooth->OnCrossFadingToFromShop();
  if (shopUi && shopUi->posedAvatarAnimator) shopUi->posedAvatarAnimator->SetBool(IsRewardAvatar, false);
}

void GameStateManager::GoToDailyMissions() {
  if (_uiState != State::Main || !TriggerTransition(DailyMissions)) return;
  _uiState = State::DailyMissions;
  if (missionsUI) missionsUI->OnEntering();
}

// Stops at StartMission, not Playing; OnPlayGame makes the last step. The tutorial is reset here
// because this route does not pass through EnterMain.
void GameStateManager::StartDailyMission() {
  if (_uiState != State::DailyMissions || !TriggerTransition(StartMission)) return;
  _uiState = State::StartMission;
  if (anim) anim->SetTrigger(TutorialReset);
}

void GameStateManager::OnPlayerDied(const Costume* reward, bool missionMode) {
  if (_uiState != State::Playing) return;
  // Set before the trigger, so the flag is in place when the transition picks its panel.
  if (anim) anim->SetBool(MissionRun, missionMode);
  // A mission death never shows a reward: with a costume and missionMode true, the plain game-over
  // route is taken.
  const bool rewarded = reward && !missionMode;
  if (!TriggerTransition(rewarded ? GoToGameOverRewarded : GoToGameOver)) {
    // The state stays Playing, which the replay requires.
    HoldRunEnd({PendingRunEnd::Kind::Died, reward, nullptr, missionMode});
    return;
  }
  if (!rewarded) {
    // With 0 diamonds there is nothing to decline, so the trigger is not fired.
    if (game && game->diamondsThisGame > 0 && anim) anim->SetTrigger(ShowNoThanks);
    _uiState = State::GameOver;
    if (missionMode && missionsUI) missionsUI->OnMissionOverFailed();
    return;
  }
  if (anim) anim->SetTrigger(ShowNoThanks);
  _uiState = State::GameOver;
  if (shopUi) shopUi->ApplyPoseCostumeAndBackpack(reward->Uid, settings ? settings->CurrentBackpack() : std::string());
  if (directorBooth) directorBooth->OnShowRewardAvatar(false);
}

void GameStateManager::OnMissionCompleted(bool allCompleted, const Costume* rewardCostume,
                                          const Backpack* rewardBackpack) {
  if (_uiState != State::Playing) return;
  if (anim) anim->SetBool(MissionRun, true);
  // The bundle panel needs all three; if either prize is null, even a completed set gets the
  // ordinary mission-completed panel.
  if (allCompleted && rewardCostume && rewardBackpack) {
    if (!TriggerTransition(GotoMissionsCompletedRewarded)) {
      HoldRunEnd({PendingRunEnd::Kind::Completed, rewardCostume, rewardBackpack, allCompleted});
      return;
    }
    _uiState = State::GameOver;
    if (shopUi) shopUi->ApplyPoseCostumeAndBackpack(rewardCostume->Uid, rewardBackpack->Uid);
    if (directorBooth) directorBooth->OnShowMissionRewardAvatar(true);
    return;
  }
  if (!TriggerTransition(GotoMissionCompleted)) {
    // Held for the latch: the completion handler runs once, when replayed.
    HoldRunEnd({PendingRunEnd::Kind::Completed, rewardCostume, rewardBackpack, allCompleted});
    return;
  }
  if (anim) anim->SetTrigger(ShowNoThanks);
  _uiState = State::GameOver;
  if (missionsUI) missionsUI->OnMissionOverCompleted();
}

// The state stays GameOver, as only the panel changes, so OnRestart and the back button still work
// from it.
void GameStateManager::ExitGameOverRewarded() {
  if (_uiState != State::GameOver) return;
  TriggerTransition(GoToGameOver);
  if (game && game->diamondsThisGame > 0 && anim) anim->SetTrigger(ShowNoThanks);
}

void GameStateManager::ExitMissionsRewarded() {
  if (_uiState != State::GameOver) return;
  if (missionsUI) missionsUI->OnEntering();
  TriggerTransition(ReturnToMissionMenu);
}

void GameStateManager::OnRestart() {
  if (_uiState != State::GameOver || !TriggerTransition(ReturnToMainMenu)) return;
  SetUiState(State::Main);
  PushBackChest();
  UpdateAttemptLabel();
}

void GameStateManager::OnReturnToMissionsMenu() {
  if (_uiState != State::GameOver || !TriggerTransition(ReturnToMissionMenu)) return;
  // Read before _lastSeenLivesCount is overwritten: going from 3 to 2 shakes the counter, as does
  // 0 to 2, while 0 to 3 does not.
  const int lives = settings ? settings->MissionLives() : 0;
  // Shake when a life was lost since the menu last showed them; from 0 the
  // daily refill to 3 may have happened meanwhile, so 2 also means one lost.
  if (missionsUI && (lives < _lastSeenLivesCount || (_lastSeenLivesCount == 0 && lives == 2)))
    missionsUI->ShakeLivesCounter();
  _lastSeenLivesCount = lives;
  _uiState = State::DailyMissions;
  if (missionsUI) missionsUI->OnEntering();
  // Comes after the state has left GameOver, because a reset made from GameOver returns to Main
  // itself.
  if (game) game->ResetGame(game->currentLevel());
}

// A mission run left half-way costs its life, as a death would: the flow goes
// back to the missions menu, where that is said and the lives counter shows it.
void GameStateManager::LeaveMissionRun() {
  if (!TriggerTransition(ReturnToMissionMenu)) return;
  game->AbandonRun();
  _uiState = State::DailyMissions;
  _lastSeenLivesCount = settings ? settings->MissionLives() : 0;
  if (missionsUI) missionsUI->OnMissionLeft();
}

void GameStateManager::OnBackButtonPressed() {
  switch (_uiState) {
    case State::Main: return;
    case State::Shop:
      if (directorBooth) directorBooth->OnCrossFadingToFromShop();
      break;
    case State::Playing:
      // The run is left, not kept going under the menu; while its own start
      // transition still holds the latch, back waits like any other request.
      if (!_uiInteractionEnabled) return;
      if (game && !game->IsMainGameMode()) {
        LeaveMissionRun();
        return;
      }
      if (game) game->AbandonRun();
      break;
    case State::StartMission:
      // The mission's course goes with its screen: back on the main screen a
      // press plays the main course, not the mission (and costs no life). As
      // in a run, back waits while a transition holds the latch.
      if (!_uiInteractionEnabled) return;
      if (game) game->ResetGame(game->defsMainGame);
      break;
    case State::GameOver:
    case State::DailyMissions:
      // Back from a game-over panel takes the run's diamonds, as its
      // secondary button would. From GameOver this reset returns to Main
      // itself and takes the latch, so the trigger below is refused and the
      // flow moves once.
      if (game) {
        game->CreditUnclaimedDiamonds();
        game->ResetGame(game->defsMainGame);
      }
      break;
    default: break;
  }
  const State left = _uiState;
  if (!TriggerTransition(ReturnToMainMenu)) return;
  SetUiState(State::Main);
  // Back on the day's chest is a no thanks: it would come up again at once.
  if (left == State::DailyReward && game) game->HoldOffDailyReward();
  PushBackChest();
}

// Sets the state without the latch, so the consent screen can appear at start-up whatever is
// playing. Other screens' requests are then refused by their own state checks.
void GameStateManager::ShowGdpr() {
  if (settings && settings->GdprAccept()) return;
  if (anim) anim->SetBool(GdprAccepted, false);
  _uiState = State::GDPR;
}

// Consent must already be stored when this is called; otherwise the screen stays up.
void GameStateManager::HideGdpr() {
  if (!settings || !settings->GdprAccept()) return;
  if (anim) anim->SetBool(GdprAccepted, true);
  if (!TriggerTransition(ReturnToMainMenu)) return;
  SetUiState(State::Main);
  PushBackChest();
}

void GameStateManager::SetTutorialRopeEngaged(bool engaged) {
  if (anim) anim->SetBool(TutorialLetGo, engaged);
}

}  // namespace qm
