/*
 * Passes the two reminders to the desktop's scheduler, with the player's stored answer checked
 * before anything is restored or scheduled.
 */
#include "game/services/Notifications.h"

#include "game/progress/SavedSettings.h"
#include "platform/core/EngineLog.h"
#include "platform/services/LocalNotifications.h"

namespace qm {

void Notifications::Start() {
  Require(local, "local");
  if (HasPermission()) {
    local->RestoreAtStart();
  } else if (!local->scheduled().empty()) {
    EngineLog::Info("notifications: the player has not said yes to reminders; the scheduled ones are cancelled");
    local->CancelAll();
  }
}

// Missing settings count as a no.
bool Notifications::HasPermission() const { return settings && settings->NotificationsAllowed(); }

std::string Notifications::GetChannel() {
  // The channel is registered by the first reminder that passes the permission check, and later
  // ones reuse it.
  if (!_chestChannelCreated) {
    local->RegisterChannel({kChannelId, "Daily Reward Channel", "Daily reward notifications", 3});
    _chestChannelCreated = true;
  }
  return kChannelId;
}

void Notifications::ScheduleDailyRewardNotification(DateTime time) {
  // The answer is read on each call, so a changed one applies to the next reminder without a
  // restart.
  if (!HasPermission()) return;
  local->Schedule("chest", GetChannel(), notificationTitle, notificationBody, time);
}

void Notifications::ScheduleDailyMissionNotification(DateTime time) {
  if (!HasPermission()) return;
  local->Schedule("missions", GetChannel(), missionNotificationTitle, missionNotificationText, time);
}

void Notifications::CancelAll() { local->CancelAll(); }

}  // namespace qm
