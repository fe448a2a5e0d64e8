#pragma once
// Sizes a strip of the layout to the screen's inset below the safe area,
// once, at start: width 100, height the inset's share of the nearest canvas
// scaler's reference height.

#include "platform/core/Component.h"

namespace qm {

class RectTransform;

class NotchControl : public Component {
 public:
  RectTransform* notchRect = nullptr;
  void Start() override;
};

}  // namespace qm
