#pragma once
// Local notifications. Small version: no permission yet, so nothing is
// scheduled; the local notification service comes later.

#include "platform/core/Clock.h"
#include "platform/core/Component.h"

namespace qm {

class Notifications : public Component {
 public:
  bool HasPermission() const { return false; }
  void ScheduleDailyMissionNotification(DateTime) {}
  void ScheduleDailyRewardNotification(DateTime) {}
};

}  // namespace qm
