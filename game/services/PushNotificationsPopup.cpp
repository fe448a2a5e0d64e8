#include "game/services/PushNotificationsPopup.h"

#include <cstdio>

#include "game/progress/SavedSettings.h"
#include "platform/ui/Text.h"

namespace qm {

std::string PushNotificationsPopup::CountdownText(const DateTime& now, const DateTime& next) {
  if (now.utcTicks > next.utcTicks) return "NOW";
  const long long total = (next.utcTicks - now.utcTicks) / DateTime::TicksPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", (total / 3600) % 24, (total / 60) % 60, total % 60);
  return text;
}

void PushNotificationsPopup::Update() {
  if (!countdown || !settings) return;
  countdown->SetText(CountdownText(Clock::Now(), settings->NextDailyUnlockDateTime()));
}

}  // namespace qm
