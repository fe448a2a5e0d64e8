/*
 * Shows the daily missions, their lives and their progress from SavedSettings, and starts a
 * mission through the game. StartMission fills in the labels before it hands over. UpdateProgress
 * keeps the latest progress, which OnMissionOverFailed turns into a percentage, so that call has
 * to come before RefreshUi sets the progress back to zero. Replenishing lives goes out to the ad
 * manager and comes back through OnRewardSuccessful.
 */
#include "game/meta/DailyMissionsUI.h"
#include "game/GameTexts.h"

#include <cmath>

#include "game/meta/MissionsHost.h"
#include "game/progress/SavedSettings.h"
#include "game/services/UiSounds.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace qm {

const int DailyMissionsUI::kShake = AnimationController::StringToHash("Shake");
const int DailyMissionsUI::kPulsing = AnimationController::StringToHash("Pulsing");

namespace {

// Checks for the parameter first, so an animator set up without this trigger is left alone.
void Trigger(AnimationController* a, int id) {
  if (a && a->HasParameter(id)) a->SetTrigger(id);
}

}  // namespace

const std::string& DailyMissionsUI::ShownName(LevelMode m) const {
  const GameTexts& t = GameTexts::Or(texts);
  switch (m) {
    case LevelMode::MediumMission: return t.medium;
    case LevelMode::HardMission: return t.hard;
    default: return t.easy;
  }
}

// These fixed names go to telemetry, apart from the texts ShownName puts on screen. Null marks a
// mode that is not a mission, and callers use it as that test.
const char* DailyMissionsUI::DifficultyName(LevelMode m) {
  switch (m) {
    case LevelMode::EasyMission: return "EASY";
    case LevelMode::MediumMission: return "MEDIUM";
    case LevelMode::HardMission: return "HARD";
    default: return nullptr;
  }
}

// Fractions are cut off, so 59.9 counts as 59 seconds, and a time already past counts as 0.
std::string DailyMissionsUI::Countdown(double seconds) {
  return CountdownClockText(seconds > 0 ? static_cast<int64_t>(seconds) : 0);
}

// A failed run reads as neither 0 nor 100: 0.005 gives 1, 0.996 gives 99, and 0.427 is cut to 42.
int DailyMissionsUI::FailedPercent(float progress) {
  const float p = Mathf::Clamp(progress * 100.0f, 1.0f, 99.0f);
  return static_cast<int>(p);
}

void DailyMissionsUI::StartMission(LevelMode mission) {
  if (!settings || !game) return;
  const bool done = mission == LevelMode::EasyMission     ? settings->EasyMissionCompleted()
                    : mission == LevelMode::MediumMission ? settings->MediumMissionCompleted()
                                                          : settings->HardMissionCompleted();
  AnimationController* button = mission == LevelMode::EasyMission     ? easyButtonAnimator
                                : mission == LevelMode::MediumMission ? mediumButtonAnimator
                                                                      : hardButtonAnimator;
  // A finished mission or an empty life count stops here, before any label changes. No life is
  // taken in this method.
  if (done || settings->MissionLives() <= 0) {
    Trigger(button, kShake);
    if (sounds) sounds->Play(UiSounds::Sound::PurchaseError);
    return;
  }
  if (sounds) sounds->Play(UiSounds::Sound::Button);
  const std::string name = ShownName(mission);
  if (missionModeText) missionModeText->SetText(GameTexts::Fill(GameTexts::Or(texts).difficulty, name));
  if (missionFailedLabelText) missionFailedLabelText->SetText(name);
  if (missionSuccessLabelText) missionSuccessLabelText->SetText(name);
  if (missionInstructionsText)
    missionInstructionsText->SetText(
        GameTexts::Fill(GameTexts::Or(texts).reach, std::to_string(game->MissionLength(mission))));
  game->StartMission(mission);
}

// A video is offered at two lives or fewer. The telemetry event records the request, whether or
// not the reward follows.
void DailyMissionsUI::OnClickReplenishLives() {
  if (settings && settings->MissionLives() <= 2 && adManager && adManager->IsRewardVideoAvailable()) {
    if (sounds) sounds->Play(UiSounds::Sound::Button);
    adManager->WatchVideoForReward(this, InitiatorHandle::ReplenishMissionLives, "");
    settings->TelemetryEvent(SavedSettings::Telemetry::ReplenishLives);
    return;
  }
  Trigger(replenishButtonAnimator, kShake);
  if (sounds) sounds->Play(UiSounds::Sound::PurchaseError);
}

// The initiator is checked so that a reward for something else gives no lives. The count is set to
// 3, not raised by 3: starting from 0 or from 2 ends the same.
void DailyMissionsUI::OnRewardSuccessful(InitiatorHandle initiator, const std::string&) {
  if (initiator != InitiatorHandle::ReplenishMissionLives || !settings) return;
  settings->SetMissionLives(3);
  RefreshUi();
}

// The ad manager was given this object to call back, so it must drop the pointer before the object
// goes.
void DailyMissionsUI::OnDestroy() {
  if (adManager) adManager->Forget(this);
}

void DailyMissionsUI::RefreshUi() {
  if (!settings) return;
  const int lives = settings->MissionLives();
  if (livesText) {
    if (lives <= 0) {
      livesText->SetText(GameTexts::Or(texts).outOfLives);
      livesText->color = Color{214 / 255.0f, 54 / 255.0f, 48 / 255.0f, 1};
    } else {
      livesText->SetText(GameTexts::Fill(GameTexts::Or(texts).lives, std::to_string(lives)));
      livesText->color = Color{54 / 255.0f, 176 / 255.0f, 85 / 255.0f, 1};
    }
  }
  if (checkmarkEasy) checkmarkEasy->SetActive(settings->EasyMissionCompleted());
  if (checkmarkMedium) checkmarkMedium->SetActive(settings->MediumMissionCompleted());
  if (checkmarkHard) checkmarkHard->SetActive(settings->HardMissionCompleted());
  if (modeInstructions)
    modeInstructions->SetText(settings->AllMissionsComplete() ? "COME BACK LATER\nFOR MORE MISSIONS"
                                                              : "COMPLETE ALL 3 MISSIONS\nTO EARN MEGA REWARD BUNDLE");
  // Clears the stored progress as well as moving the marker to the start.
  UpdateProgress(0);
}

void DailyMissionsUI::OnMissionLeft() {
  RefreshUi();
  // This must follow RefreshUi, which writes its own text into the same label.
  if (modeInstructions) modeInstructions->SetText(GameTexts::Or(texts).missionLeft);
  ShakeLivesCounter();
}

void DailyMissionsUI::Update() {
  if (!settings) return;
  if (countdownText) countdownText->SetText(Countdown(settings->TimeUntilMissionRefresh()));
  if (_startShake) {
    // Cleared before the routine starts, so one request gives one shake and not one per frame.
    _startShake = false;
    StartRoutine(ShakeLivesLater());
  }
  if (replenishButtonAnimator && replenishButtonAnimator->HasParameter(kPulsing))
    replenishButtonAnimator->SetBool(kPulsing, settings->MissionLives() <= 0);
}

Routine DailyMissionsUI::ShakeLivesLater() {
  co_await WaitSeconds{0.6f};
  Trigger(livesIndicatorAnim, kShake);
}

// Outside a mission the label keeps its last text.
void DailyMissionsUI::RefreshGameplayUi() {
  if (!game || !progressBarLabel) return;
  if (DifficultyName(game->CurrentLevelMode())) progressBarLabel->SetText(ShownName(game->CurrentLevelMode()));
}

// The value is stored before the early return, so the failure percentage works without a marker.
// Just the marker's share is clamped: between x = 100 and x = 300, 0.25 gives 150 and 1.2 stays at
// 300.
void DailyMissionsUI::UpdateProgress(float progress) {
  _progress = progress;
  if (!progressStart || !progressEnd || !progressMarker) return;
  const float t = Mathf::Clamp01(progress);
  const float x =
      progressStart->anchoredPosition.x + (progressEnd->anchoredPosition.x - progressStart->anchoredPosition.x) * t;
  progressMarker->anchoredPosition = {x, progressMarker->anchoredPosition.y};
}

void DailyMissionsUI::OnMissionOverFailed() {
  const int p = FailedPercent(_progress);
  if (missionFailedProgressText)
    missionFailedProgressText->SetText(GameTexts::Fill(GameTexts::Or(texts).youMadeIt, std::to_string(p)));
  if (settings && game)
    if (const char* name = DifficultyName(game->CurrentLevelMode()))
      settings->TelemetryEvent(SavedSettings::Telemetry::MissionFail, name);
}

// Nothing is reported when the current mode is not a mission.
void DailyMissionsUI::OnMissionOverCompleted() {
  if (settings && game)
    if (const char* name = DifficultyName(game->CurrentLevelMode()))
      settings->TelemetryEvent(SavedSettings::Telemetry::MissionSuccess, name);
}

}  // namespace qm
