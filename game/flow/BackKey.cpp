#include "game/flow/BackKey.h"

#include "game/flow/GameStateManager.h"
#include "game/flow/RunWatch.h"
#include "game/services/AdManager.h"
#include "game/services/LeaderboardManager.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"

namespace qm {

void BackKey::Update() {
  if (gameState && Input::KeyPressedThisFrame(kEscapeKey)) Back();
}

void BackKey::Back() {
  if (!gameState) return;
  if (watch && watch->watching()) {
    watch->Stop();
    return;
  }
  if (quitPanel && quitPanel->activeSelf()) {
    quitPanel->SetActive(false);
    return;
  }
  if (ads && ads->IsCurrentlyShowingAd()) {
    ads->CloseShownAd();
    return;
  }
  if (leaderboard && leaderboard->IsShowing()) {
    leaderboard->Close();
    return;
  }
  // The consent screen is the first screen and has nothing behind it, so back
  // asks to quit there as on the main screen; going "back" from it would
  // only change the state under a consent screen that stays up.
  const GameStateManager::State state = gameState->UiState();
  if (quitPanel && (state == GameStateManager::State::Main || state == GameStateManager::State::GDPR) &&
      gameState->uiInteractionEnabled()) {
    quitPanel->SetActive(true);
    return;
  }
  gameState->OnBackButtonPressed();
}

}  // namespace qm
