/*
 * Turns the run's and the stored progress's values into label text: static helpers do the
 * formatting, and Update picks what to write by the screen last set with ShowScreen. The balance
 * goes through CountedBalance, which keeps the figure last shown, so its text depends on earlier
 * frames as well as on the current values. The chest countdown runs apart from Update, in a
 * routine begun by Start, and goes by the state in gameState instead of _screen. Labels that are
 * not set are skipped.
 */
#include "game/flow/UiController.h"

#include "game/GameTexts.h"

#include "game/player/PlayerController2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/ExecutionOrder.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/level/BestScoreMarker.h"
#include "game/progress/SavedSettings.h"
#include "game/services/UiSounds.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace qm {

void UiController::WriteText(Text* label, const std::string& text) {
  if (label) label->SetText(text);
}

namespace {
void Write(Text* t, const std::string& s) { UiController::WriteText(t, s); }
// Touches the object only on a change, since Update asks for the same state again frame after
// frame.
void ShowObject(SceneObject* o, bool on) {
  if (o && o->activeSelf() != on) o->SetActive(on);
}
void ShowLabel(Text* t, bool on) {
  if (t) ShowObject(&t->gameObject(), on);
}
}  // namespace

int UiController::executionOrder() const { return ExecutionOrder::UiController; }

// Whole units as plain digits, as every number of the game is written
// (1234567 -> "1234567"). Negative and not-a-number values read 0; the HUD's
// texts stay inside a string's own buffer, so they cost no allocation per
// frame.
std::string UiController::WholeText(int64_t value) {
  if (value < 0) value = 0;
  char digits[24];
  std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  return digits;
}

namespace {
int64_t WholeMetres(float metres) {
  // Written as a negated test so that not-a-number, which fails every comparison, also gives 0.
  if (!(metres > 0)) return 0;
  // Capped before the cast, because converting a float beyond the int64 range is undefined. An
  // ordinary 123.9 passes both tests and floors to 123.
  if (metres >= 9.0e15f) return static_cast<int64_t>(9.0e15);
  return static_cast<int64_t>(std::floor(metres));
}
}  // namespace

std::string UiController::MetresText(float scaledDistance) { return WholeText(WholeMetres(scaledDistance)) + "m"; }

std::string UiController::BestText(const GameTexts& texts, float bestDistance) {
  return GameTexts::Fill(texts.best, WholeText(WholeMetres(bestDistance)));
}

const GameTexts& UiController::Texts() const { return GameTexts::Or(texts); }

std::string UiController::DiamondsText(int diamonds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, diamonds > 0 ? "+%d" : "%d", diamonds);
  return buf;
}

std::string UiController::PercentText(float pc) {
  // Multiplied in float, as the bar's value is: 0.29 reads 29%, not 28%.
  float scaled = pc * 100.0f;
  char buf[32];
  // The cast drops the fraction, so 0.999 reads 99% and the text does not show 100% early.
  std::snprintf(buf, sizeof buf, "%lld%%", static_cast<long long>(scaled));
  return buf;
}

std::string UiController::ChestCountdownText(const GameTexts& texts, int64_t ticksLeft) {
  // Integer division leaves whole seconds: with 59.9 seconds to go the clock is given 59.
  return GameTexts::Fill(texts.freeChestIn, CountdownClockText(ticksLeft / DateTime::TicksPerSecond));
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

// Keeps looping whichever screen shows, as WriteCountdown returns at once outside the main state.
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
  // An unlock time already past counts as 0, so the clock is not handed a negative span.
  Write(dailyCountdownTimer, ChestCountdownText(Texts(), next < now ? 0 : next.utcTicks - now.utcTicks));
}

// Moves the shown figure one frame's step towards the target. The rate comes from the gap still
// left, so the count slows as it closes in, down to the floor of ten a second. With
// balanceCountSeconds at 0.5, going from 100 to 200 starts at 200 a second: a frame of 0.1 s shows
// 120, and the next, with 80 left, 136.
int64_t UiController::CountedBalance(int64_t target) {
  const double t = static_cast<double>(target);
  // _shownBalance starts at -1, so the first call shows the target without counting up from
  // nothing.
  if (balanceCountSeconds <= 0 || _shownBalance < 0) {
    _shownBalance = t;
    return target;
  }
  const double gap = t - _shownBalance;
  const double rate = std::max(10.0, std::abs(gap) / balanceCountSeconds);
  const double step = rate * static_cast<double>(scene().time().unscaledDeltaTime());
  // Lands exactly on the target once a step would reach or pass it, so the figure can't swing
  // around it.
  _shownBalance = std::abs(gap) <= step ? t : _shownBalance + (gap > 0 ? step : -step);
  // Rounds away from the target, so it isn't shown before it is reached: 119.6 reads 119 on the
  // way up and 120 on the way down.
  return static_cast<int64_t>(gap > 0 ? std::floor(_shownBalance) : std::ceil(_shownBalance));
}

void UiController::Update() {
  if (!game || !settings) return;
  const int d = game->diamondsThisGame;
  // Summed wide: a full balance plus the run's diamonds passes the int range.
  const int64_t balance = settings->CoinBalance();
  switch (_screen) {
    case UiScreen::Playing:
      Write(distanceText, MetresText(game->distanceScale * game->DistanceTraveled()));
      Write(balanceText, WholeText(CountedBalance(d + balance)));
      break;
    case UiScreen::GameOver: {
      const float bestDistance = best ? best->bestDistance : 0.0f;
      Write(bestDistanceText, BestText(Texts(), bestDistance));
      // A record beaten this run has its moment on the panel.
      const bool newBest = best && best->IsBested();
      ShowLabel(newBestBadge, newBest);
      ShowLabel(bestDistanceText, !newBest);
      Write(balanceText, WholeText(CountedBalance(d + balance)));
      // After a beaten record this is the marker's own whole-metre figure, so the panel agrees
      // with the record that Save compares and stores.
      const float shown = best && best->IsBested() ? bestDistance : game->distanceScale * game->DistanceTraveled();
      const std::string n = WholeText(WholeMetres(shown));
      Write(distanceText, MetresText(shown));
      // What the run won, also while a doubled claim's diamonds fly in.
      const int won = game->DiamondsWonThisRun();
      const std::string diamonds = DiamondsText(won);
      Write(finalDistance, n);
      // How the run ended.
      if (game->player)
        Write(gameOverReason, game->player->lastDeathReason() == PlayerController2D::DeathReason::Electrocuted
                                  ? Texts().electrocuted
                                  : Texts().drowned);
      const std::string& caption = d > 0 ? Texts().noThanks : Texts().continueText;
      // The count and the "none" line follow won, while the offer and the caption follow d. With
      // won at 5 and d at 0 a panel reads "+5" without an offer.
      for (const RunEndPanel& panel : runEndPanels) {
        Write(panel.diamonds, diamonds);
        ShowLabel(panel.diamonds, won > 0);
        ShowObject(panel.noDiamonds, won < 1);
        ShowObject(panel.doubleDiamondsButton, d > 0);
        Write(panel.continueLabel, caption);
      }
      break;
    }
    // The title adds no run diamonds, only the stored balance.
    default: Write(balanceText, WholeText(CountedBalance(balance))); break;
  }
}

}  // namespace qm
