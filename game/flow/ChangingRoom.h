#pragma once
// The changing room's mode, as the shop, reward and chest panels set it.
// Only the mode is kept: no room is built or filmed.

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
