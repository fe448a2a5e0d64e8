#pragma once
// A button that keeps pulsing: on enable it sets its controller's "Pulsing"
// bool, and never clears it.

#include "platform/core/Component.h"

namespace qm {

class AnimationController;

class PulsingButton : public Component {
 public:
  static const int kPulsing;
  AnimationController* anim = nullptr;
  void OnEnable() override;
};

}  // namespace qm
