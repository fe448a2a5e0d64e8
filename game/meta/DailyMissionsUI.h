#pragma once
// The daily missions menu: three missions a day (easy, medium, hard) on one
// pool of lives, each once a day; a refill of the lives for a rewarded ad;
// the countdown to the next missions. Also owns the mission texts shown in
// and after a mission run: the labels, the goal, the progress bar and the
// failed run's share of the course.

#include <string>

#include "game/LevelMode.h"
#include "game/services/AdManager.h"
#include "platform/core/Component.h"

namespace qm {

struct GameTexts;

class AnimationController;
class Button;
class MissionsHost;
class Notifications;
class RectTransform;
class SavedSettings;
class Text;
class UiSounds;

class DailyMissionsUI : public Component, public IRewardAdCallback {
 public:
  const GameTexts* texts = nullptr;  // what its labels say (from the game's texts)
  MissionsHost* game = nullptr;
  Text* missionModeText = nullptr;
  Text* missionInstructionsText = nullptr;
  Text* countdownText = nullptr;
  Text* livesText = nullptr;
  Text* progressBarLabel = nullptr;
  Text* modeInstructions = nullptr;
  Button *easyButton = nullptr, *mediumButton = nullptr, *hardButton = nullptr, *replenishButton = nullptr;
  SavedSettings* settings = nullptr;
  AdManager* adManager = nullptr;
  RectTransform* progressStart = nullptr;
  RectTransform* progressEnd = nullptr;
  RectTransform* progressMarker = nullptr;
  SceneObject *checkmarkEasy = nullptr, *checkmarkMedium = nullptr, *checkmarkHard = nullptr;
  AnimationController *easyButtonAnimator = nullptr, *mediumButtonAnimator = nullptr, *hardButtonAnimator = nullptr,
                      *replenishButtonAnimator = nullptr;
  AnimationController* livesIndicatorAnim = nullptr;
  UiSounds* sounds = nullptr;
  Notifications* notifications = nullptr;
  Text* missionFailedLabelText = nullptr;
  Text* missionSuccessLabelText = nullptr;
  Text* missionFailedProgressText = nullptr;

  static const int kShake, kPulsing;

  void OnClickStartEasyMission() { StartMission(LevelMode::EasyMission); }
  void OnClickStartMediumMission() { StartMission(LevelMode::MediumMission); }
  void OnClickStartHardMission() { StartMission(LevelMode::HardMission); }
  void OnClickReplenishLives();
  void OnEntering() { RefreshUi(); }
  // Back in a mission run: the menu shows again, its footer saying that the
  // run cost a life (until the menu is next refreshed), and the lives shake.
  void OnMissionLeft();
  void RefreshUi();
  void RefreshGameplayUi();
  void UpdateProgress(float progress);
  float progress() const { return _progress; }
  void OnMissionOverFailed();
  void OnMissionOverCompleted();
  // Asks for a shake of the lives counter a moment later.
  void ShakeLivesCounter() { _startShake = true; }
  bool shakeRequested() const { return _startShake; }
  void OnClickRewardButton() {}
  void OnMissionOverCompletedRewarded() {}

  void OnRewardSuccessful(InitiatorHandle initiator, const std::string& payload) override;
  void OnRewardUnsuccessful(InitiatorHandle, const std::string&) override {}

  void Update() override;
  void OnDestroy() override;

  // "03:05:09" for that many seconds (days are not shown).
  static std::string Countdown(double seconds);
  // The failed run's share of the course for its text: 1 to 99.
  static int FailedPercent(float progress);

 private:
  void StartMission(LevelMode mission);
  Routine ShakeLivesLater();
  // The mode's name as the analytics events spell it (never translated).
  static const char* DifficultyName(LevelMode m);
  // And as the player reads it.
  const std::string& ShownName(LevelMode m) const;

  float _progress = 0;
  bool _startShake = false;
};

}  // namespace qm
