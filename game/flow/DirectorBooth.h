#pragma once
// Camera cuts between the game and the changing room. The cuts themselves
// come with the changing room; until then these entry points, which the
// screen flow calls, change nothing.

#include "platform/core/Component.h"

namespace qm {

class DirectorBooth : public Component {
 public:
  void OnShowRewardChest() {}
  void OnCutToGame() {}
  void OnCutToShop() {}
  void OnCrossFadingToFromShop() {}
  void OnShowRewardAvatar(bool /*showBackpack*/) {}
  void OnShowMissionRewardAvatar(bool /*showBackpack*/) {}
};

}  // namespace qm
