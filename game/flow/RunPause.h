#pragma once
// Holds a run still while the window is in the background: when it loses
// focus or is minimised during a run, game time stops, the sound pauses and
// the pause panel shows; the next press once the window is back lets the
// run go on (and, unless a rope was held, does nothing else).

#include "game/ExecutionOrder.h"
#include "platform/core/Component.h"

namespace qm {

class FixedUpdateInputFlags;
class GameController;
class SceneObject;

class RunPause : public Component {
 public:
  GameController* game = nullptr;
  SceneObject* panel = nullptr;  // shown while paused

  bool paused() const { return _paused; }
  // Before the game's own steps: they see the frame's time already running again.
  int executionOrder() const override { return ExecutionOrder::RunPause; }
  void Update() override;
  void OnDisable() override;

 private:
  FixedUpdateInputFlags* Flags() const;
  void Pause();
  void Resume();
  bool _paused = false;
  bool _pausedSound = false;
  bool _heldAtPause = false;
};

}  // namespace qm
