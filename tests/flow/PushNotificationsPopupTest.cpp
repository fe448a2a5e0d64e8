// The notifications prompt's countdown to the next chest.

#include <gtest/gtest.h>

#include "game/services/PushNotificationsPopup.h"

namespace qm {
namespace {

// The first time is the present, the second the chest's. Hours wrap at a day: 26 h and 1 s is
// 93601 s, less 86400 leaves 7201 s, shown as 02:00:01.
TEST(PushNotificationsPopup, CountsDownToTheChestAndSaysNowWhenItIsDue) {
  const DateTime now = DateTime::FromLocal(2027, 3, 1, 10, 0, 0, 0, 0);
  // Shifts only the UTC ticks and keeps the offset.
  auto later = [&](int64_t seconds) {
    return DateTime{now.utcTicks + seconds * DateTime::TicksPerSecond, now.utcOffsetSeconds};
  };
  EXPECT_EQ(PushNotificationsPopup::CountdownText(now, later(5 * 3600 + 42 * 60 + 7)), "05:42:07");
  EXPECT_EQ(PushNotificationsPopup::CountdownText(now, later(0)), "00:00:00") << "due this moment: not yet past";
  EXPECT_EQ(PushNotificationsPopup::CountdownText(later(1), now), "NOW");
  EXPECT_EQ(PushNotificationsPopup::CountdownText(now, later(26 * 3600 + 1)), "02:00:01") << "days are not shown";
}

}  // namespace
}  // namespace qm
