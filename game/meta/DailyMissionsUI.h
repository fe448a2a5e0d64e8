#pragma once
// The daily missions menu: keeps the run's progress towards the mission
// length and answers the calls the screen flow and the game controller make;
// its texts are the layout's as written.

#include "platform/core/Component.h"

namespace qm {

class DailyMissionsUI : public Component {
 public:
  void OnEntering() {}
  void RefreshUi() {}
  void RefreshGameplayUi() {}
  void UpdateProgress(float fraction) { _progress = fraction; }
  float progress() const { return _progress; }
  // Asks for a shake of the lives counter a moment later.
  void ShakeLivesCounter() { _startShake = true; }
  bool shakeRequested() const { return _startShake; }
  void OnMissionOverFailed() {}
  void OnMissionOverCompleted() {}

 private:
  float _progress = 0;
  bool _startShake = false;
};

}  // namespace qm
