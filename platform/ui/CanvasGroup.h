#pragma once
// Fades and switches off input for a whole subtree of UI elements.

#include "platform/core/Component.h"

namespace qm {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;          // multiplies every element's colour alpha below
  bool interactable = true;    // buttons below refuse clicks when false
  bool blocksRaycasts = true;  // elements below are not hit by the pointer when false
};

}  // namespace qm
