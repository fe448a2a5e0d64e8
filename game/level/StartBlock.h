#pragma once
// The first block of every run: its animation plays when play begins.

#include "platform/core/Component.h"

namespace qm {

class AnimationController;

class StartBlock : public Component {
 public:
  AnimationController* startAnim = nullptr;  // drives the bool "Started"

  void OnStarted();
  void ResetStartBlock();
  bool started() const { return _started; }

 private:
  void SetStarted(bool on);
  bool _started = false;
};

}  // namespace qm
