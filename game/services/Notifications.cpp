/*
 * Schedules the chest and mission reminders through the shared LocalNotifications; both get their
 * channel id from GetChannel, which registers the channel the first time.
 */
#include "game/services/Notifications.h"

#include "platform/services/LocalNotifications.h"

namespace qm {

std::string Notifications::GetChannel() {
  if (!_chestChannelCreated) {
    LocalNotifications::Shared().RegisterChannel({kChannelId, "Daily Reward Channel", "Daily reward notifications", 3});
    _chestChannelCreated = true;
  }
  return kChannelId;
}

void Notifications::ScheduleDailyRewardNotification(DateTime time) {
  // The key differs from "missions" below, so rescheduling one kind leaves the other in place.
  LocalNotifications::Shared().Schedule("chest", GetChannel(), notificationTitle, notificationBody, time);
}

void Notifications::ScheduleDailyMissionNotification(DateTime time) {
  LocalNotifications::Shared().Schedule("missions", GetChannel(), missionNotificationTitle, missionNotificationText, time);
}

}  // namespace qm
