#pragma once
// The daily chest screen. The chest itself comes with the rewards; until then
// the offer reset the screen flow calls on every return to the main screen
// only reports success.

#include "platform/core/Component.h"

namespace qm {

class DailyRewardUi : public Component {
 public:
  bool ResetOffer() { return true; }
};

}  // namespace qm
