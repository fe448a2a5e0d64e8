#pragma once
// The 3D changing room that films the avatar for the shop and reward panels.
// Small version: keeps the mode; the room, its camera and props come later.

#include "platform/core/Component.h"

namespace qm {

class ChangingRoom : public Component {
 public:
  enum class Mode : int {
    Disabled = 0,
    Shop = 1,
    RewardCostume = 2,
    DailyChest = 3,
    RewardBackpack = 4,
    RewardDiamonds = 5,
    RewardMissionCostume = 6
  };
  void SetMode(Mode m) { _mode = m; }
  Mode mode() const { return _mode; }
  int executionOrder() const override;

 private:
  Mode _mode = Mode::Disabled;
};

}  // namespace qm
