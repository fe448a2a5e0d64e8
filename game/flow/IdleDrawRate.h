#pragma once
// A menu left alone is drawn at half the frame rate: after a few quiet
// seconds off a run, every other frame is shown. Any input, and any run,
// brings back every frame at once.

#include "platform/core/Component.h"

namespace qm {

class GameController;

class IdleDrawRate : public Component {
 public:
  GameController* game = nullptr;
  float quietSeconds = 2.0f;  // without input and off a run, before the rate drops
  int idleInterval = 2;       // then a frame is shown once in this many

  void Update() override;
  void OnDisable() override;

 private:
  double _lastActive = 0;
  bool _started = false;
};

}  // namespace qm
