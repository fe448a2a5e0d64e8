#pragma once
// Local notifications: without a notification service there is no
// permission, so nothing is scheduled.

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
