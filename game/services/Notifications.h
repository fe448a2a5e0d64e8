#pragma once
// The game's two local notifications: the next daily chest and the next
// daily missions, on one channel registered once per run. Delivered by the
// desktop's notification service (see LocalNotifications); a new one never
// cancels one scheduled before.
//
// The desktop has no system permission to ask for: the player's answer to
// the game's own prompt is the permission. Nothing is scheduled before the
// player has said yes there, and "NOT NOW" keeps it so.

#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"

namespace qm {

class LocalNotifications;
class SavedSettings;

class Notifications : public Component {
 public:
  std::string notificationTitle = "Your free chest is ready!";
  std::string notificationBody = "Come back and open it.";
  std::string missionNotificationTitle = "New daily missions!";
  std::string missionNotificationText = "Three new courses are waiting.";
  SavedSettings* settings = nullptr;
  LocalNotifications* local = nullptr;  // the desktop's side (always wired)

  static constexpr const char* kChannelId = "chest_channel";

  // Re-arms what the schedule still holds, or forgets it without permission.
  void Start() override;
  bool HasPermission() const;
  void ScheduleDailyRewardNotification(DateTime time);
  void ScheduleDailyMissionNotification(DateTime time);
  // Cancels every scheduled reminder (the player switched them off).
  void CancelAll();
  bool channelCreated() const { return _chestChannelCreated; }

 private:
  std::string GetChannel();
  bool _chestChannelCreated = false;
};

}  // namespace qm
