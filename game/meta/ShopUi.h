#pragma once
// The shop screen's entry points that the screen flow calls. The tiles and
// the tab buttons are the screens' own; these change nothing.

#include <string>

#include "platform/core/Component.h"

namespace qm {

class AnimationController;

class ShopUi : public Component {
 public:
  AnimationController* posedAvatarAnimator = nullptr;

  void OnOpening() {}
  void ApplyPoseCostumeAndBackpack(const std::string& /*costume*/, const std::string& /*backpack*/) {}
};

}  // namespace qm
