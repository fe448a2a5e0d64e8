/*
 * Rewrites the countdown text on every update from the clock and the saved unlock time, keeping no
 * state between frames.
 */
#include "game/services/PushNotificationsPopup.h"

#include "game/progress/SavedSettings.h"
#include "platform/core/Clock.h"
#include "platform/ui/Text.h"

namespace qm {

std::string PushNotificationsPopup::CountdownText(const DateTime& now, const DateTime& next) {
  // Equal times pass this test and show a countdown of zero.
  if (now.utcTicks > next.utcTicks) return "NOW";
  return CountdownClockText((next.utcTicks - now.utcTicks) / DateTime::TicksPerSecond);
}

void PushNotificationsPopup::Update() {
  if (!countdown || !settings) return;
  countdown->SetText(CountdownText(Clock::Now(), settings->NextDailyUnlockDateTime()));
}

}  // namespace qm
