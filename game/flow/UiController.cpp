#include "game/flow/UiController.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/ExecutionOrder.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/level/BestScoreMarker.h"
#include "game/progress/SavedSettings.h"
#include "game/services/UiSounds.h"
#include "platform/core/Clock.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace qm {

void UiController::WriteText(Text* label, const std::string& text) {
  if (label) label->SetText(text);
}

namespace {
void Write(Text* t, const std::string& s) { UiController::WriteText(t, s); }
void ShowObject(SceneObject* o, bool on) {
  if (o && o->activeSelf() != on) o->SetActive(on);
}
void ShowLabel(Text* t, bool on) {
  if (t) ShowObject(&t->gameObject(), on);
}
}  // namespace

int UiController::executionOrder() const { return ExecutionOrder::UiController; }

// The HUD's texts are short: formatted in place, they fit a string's own
// buffer and cost no allocation per frame.
std::string UiController::MetresText(float scaledDistance) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lldm", static_cast<long long>(scaledDistance));
  return buf;
}

std::string UiController::BestText(float bestDistance) {
  // The shortest form that reads back as the same float: 152 -> "152".
  char buf[48] = "BEST: ";
  auto r = std::to_chars(buf + 6, buf + sizeof buf - 1, bestDistance);
  *r.ptr = '\0';
  return buf;
}

std::string UiController::DiamondsText(int diamonds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, diamonds > 0 ? "+%d" : "%d", diamonds);
  return buf;
}

std::string UiController::PercentText(float pc) {
  // Multiplied in float, as the bar's value is: 0.29 reads 29%, not 28%.
  float scaled = pc * 100.0f;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld%%", static_cast<long long>(scaled));
  return buf;
}

std::string UiController::ChestCountdownText(int64_t ticksLeft) {
  if (ticksLeft < 0) ticksLeft = 0;
  int64_t total = ticksLeft / DateTime::TicksPerSecond;
  char buf[64];
  std::snprintf(buf, sizeof buf, "FREE CHEST IN %02d:%02d:%02d", static_cast<int>((total / 3600) % 24),
                static_cast<int>((total / 60) % 60), static_cast<int>(total % 60));
  return buf;
}

void UiController::SetUnlockProgress(float pcUnlocked, bool showProgress) {
  if (fillProgress) fillProgress->fillAmount = pcUnlocked;
  Write(fillProgressText, PercentText(pcUnlocked));
  ShowObject(progressDisplay, showProgress);
}

void UiController::PlayButtonClickSfx() {
  if (sounds) sounds->Play(UiSounds::Sound::Button);
}

void UiController::PlayButtonErrorSfx() {
  if (sounds) sounds->Play(UiSounds::Sound::PurchaseError);
}

void UiController::Start() { StartRoutine(OncePerSecond()); }

Routine UiController::OncePerSecond() {
  for (;;) {
    WriteCountdown();
    co_await WaitSeconds{1.0f};
  }
}

void UiController::WriteCountdown() {
  if (!gameState || gameState->UiState() != GameStateManager::State::Main || !settings) return;
  DateTime now = Clock::Now();
  DateTime next = settings->NextDailyUnlockDateTime();
  Write(dailyCountdownTimer, ChestCountdownText(next < now ? 0 : next.utcTicks - now.utcTicks));
}

void UiController::Update() {
  if (!game || !settings) return;
  const int d = game->diamondsThisGame;
  const int balance = settings->CoinBalance();
  switch (_screen) {
    case UiScreen::Playing:
      Write(distanceText, MetresText(game->distanceScale * game->DistanceTraveled()));
      Write(balanceText, std::to_string(d + balance));
      break;
    case UiScreen::GameOver: {
      const float bestDistance = best ? best->bestDistance : 0.0f;
      Write(bestDistanceText, BestText(bestDistance));
      Write(balanceText, std::to_string(d + balance));
      const float shown =
          best && best->IsBested() ? bestDistance : game->distanceScale * game->DistanceTraveled();
      const std::string n = std::to_string(static_cast<int64_t>(shown));
      Write(distanceText, MetresText(shown));
      const std::string diamonds = DiamondsText(d);
      Write(diamondsThisGame, diamonds);
      Write(diamondsThisFailedMission, diamonds);
      Write(diamondsThisSuccessfulMission, diamonds);
      Write(finalDistance, n);
      ShowLabel(diamondsThisGame, d > 0);
      ShowLabel(diamondsThisFailedMission, d > 0);
      ShowLabel(diamondsThisSuccessfulMission, d > 0);
      ShowObject(noDiamondsThisGame, d < 1);
      ShowObject(noDiamondsThisFailedMission, d < 1);
      ShowObject(noDiamondsThisSuccessfulMission, d < 1);
      const char* caption = d > 0 ? "NO THANKS" : "CONTINUE";
      Write(noThanksClaim2Xbutton, caption);
      Write(noThanksClaim2XbuttonFailedMission, caption);
      Write(noThanksClaim2XbuttonSuccessfulMission, caption);
      break;
    }
    default:
      Write(balanceText, std::to_string(balance));
      break;
  }
}

}  // namespace qm
