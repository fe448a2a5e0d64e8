#pragma once
// The shop screen. Its tiles, unlocks and posed avatar come with the shop;
// until then these entry points, which the screen flow calls, change nothing.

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
