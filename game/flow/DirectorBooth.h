#pragma once
// Camera cuts between the game and the changing room: the entry points the
// screen flow calls. There is no changing room to cut to, so they change
// nothing.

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
