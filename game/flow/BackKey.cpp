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
  if (quitPanel && gameState->UiState() == GameStateManager::State::Main && gameState->uiInteractionEnabled()) {
    quitPanel->SetActive(true);
    return;
  }
  gameState->OnBackButtonPressed();
}

}  // namespace qm
