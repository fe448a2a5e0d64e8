#pragma once
// The game's two local notifications: the next daily chest and the next
// daily missions, on one channel registered once per run. Delivered by the
// desktop's notification service (see LocalNotifications); a new one of a
// kind replaces the one scheduled before.

#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"

namespace qm {

class Notifications : public Component {
 public:
  std::string notificationTitle = "Your free chest is ready!";
  std::string notificationBody = "Come back and open it.";
  std::string missionNotificationTitle = "New daily missions!";
  std::string missionNotificationText = "Three new courses are waiting.";

  static constexpr const char* kChannelId = "chest_channel";

  bool HasPermission() const { return true; }
  void ScheduleDailyRewardNotification(DateTime time);
  void ScheduleDailyMissionNotification(DateTime time);
  bool channelCreated() const { return _chestChannelCreated; }

 private:
  std::string GetChannel();
  bool _chestChannelCreated = false;
};

}  // namespace qm
