// The stored date-time form, bit for bit, across time zones.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

#include "game/progress/StoredDateTime.h"

namespace qm {
namespace {

// Pins down the text form of a date-time: a signed 64-bit number in decimal whose low bits are
// ticks and whose top two bits tell the kind. Encode writes the local kind, UTC ticks with the top
// bit set, which makes the number negative. Decode also accepts the UTC and unspecified kinds, and
// gives the result the offset of the current clock, because the text holds none. Tests set that
// offset through a process-wide override, which has to be cleared again afterwards.
class StoredDateTimeTest : public ::testing::Test {
 protected:
  void TearDown() override { Clock::SetUtcOffsetOverride(std::nullopt); }
};

struct Fixed {
  DateTime instant;
  const char* text;
};

TEST_F(StoredDateTimeTest, FixedInstantsWriteExactTexts) {
  Clock::SetUtcOffsetOverride(3600);
  // Each text is the UTC ticks minus 2^63. Tick 0 gives -9223372036854775808, and
  // 3155378975999999990 - 9223372036854775808 = -6067993060854775818.
  const Fixed cases[] = {
      {DateTime::FromLocal(2024, 3, 1, 12, 34, 56, 789, 3600), "-8584923139886885808"},
      {DateTime::FromLocal(2001, 1, 1, 1, 0, 0, 0, 3600), "-8592232996854775808"},
      {DateTime{0, 0}, "-9223372036854775808"},
      {DateTime{3155378975999999990LL, 0}, "-6067993060854775818"},
  };
  for (const Fixed& c : cases) {
    EXPECT_EQ(StoredDateTime::Encode(c.instant), c.text);
    auto back = StoredDateTime::Decode(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(back->utcTicks, c.instant.utcTicks) << c.text;
    // The offset comes from the clock and not from the text: the last two cases were built with
    // offset 0 and still read back with 3600.
    EXPECT_EQ(back->utcOffsetSeconds, 3600);
  }
}

TEST_F(StoredDateTimeTest, WrittenUnderOneZoneReadUnderAnother) {
  Clock::SetUtcOffsetOverride(3600);
  const DateTime noonInParis = DateTime::FromLocal(2024, 3, 1, 12, 34, 56, 789, 3600);
  const std::string text = StoredDateTime::Encode(noonInParis);
  Clock::SetUtcOffsetOverride(-5 * 3600);
  auto read = StoredDateTime::Decode(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->utcTicks, noonInParis.utcTicks) << "the same moment";
  // 12:34 at UTC+1 is 11:34 UTC, which is 6:34 at UTC-5.
  EXPECT_EQ(read->hour(), 6) << "seen on the new local clock";
  EXPECT_EQ(read->minute(), 34);
  EXPECT_EQ(read->millisecond(), 789);
  EXPECT_EQ(StoredDateTime::Encode(*read), text) << "and written back unchanged";
}

TEST_F(StoredDateTimeTest, TheOtherTwoKindsAreRead) {
  Clock::SetUtcOffsetOverride(3600);
  const int64_t ticks = 638448896967890000LL;                // 2024-03-01 11:34:56.789
  // This is 638448896967890000 + 2^62, the same ticks with the UTC mark added.
  auto utc = StoredDateTime::Decode("5250134915395277904");  // bit 62 set: UTC
  ASSERT_TRUE(utc);
  EXPECT_EQ(utc->utcTicks, ticks);
  auto unspecified = StoredDateTime::Decode("638448896967890000");  // a local clock reading
  ASSERT_TRUE(unspecified);
  EXPECT_EQ(unspecified->hour(), 11);
  // The digits say 11:34 on the local clock, so at UTC+1 the moment is 10:34 UTC, one hour of
  // ticks less.
  EXPECT_EQ(unspecified->utcTicks, ticks - 3600 * DateTime::TicksPerSecond);
}

TEST_F(StoredDateTimeTest, TextsThatDoNotParseAreAbsentNotACrash) {
  // The whole text has to be a plain number, with no spaces, plus sign or exponent.
  // -9223372036854775809 is one below the 64-bit minimum, and the last entry stands for
  // 3155378976000000000 ticks, the first value past the valid range.
  for (const char* bad : {"", "abc", " -1", "-1 ", "+5", "1e5", "0x10", "--1", "-", "12a", "99999999999999999999",
                          "-9223372036854775809", "-6067993060854775808" /* ticks past 9999-12-31 */}) {
    EXPECT_FALSE(StoredDateTime::Decode(bad)) << "'" << bad << "'";
  }
}

TEST_F(StoredDateTimeTest, ADayLaterKeepsTheLocalClockAcrossDaylightSaving) {
  if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) GTEST_SKIP() << "no zone data";
  const char* old = std::getenv("TZ");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  // 29 March 2025, 14:00 CET; the clocks go forward that night.
  const DateTime before = DateTime::FromLocal(2025, 3, 29, 14, 0, 0, 0, 3600);
  const DateTime after = StoredDateTime::AddLocalDays(before, 1);
  EXPECT_EQ(after.hour(), 14);
  EXPECT_EQ(after.day(), 30);
  EXPECT_EQ(after.utcOffsetSeconds, 7200);
  // 14:00 at UTC+1 is 13:00 UTC and 14:00 the next day at UTC+2 is 12:00 UTC, so only 23 hours
  // pass.
  EXPECT_DOUBLE_EQ(after.SecondsSince(before), 23 * 3600.0);
  // Tells an unset TZ from an empty one, so the environment is left as it was found.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Arbitrary texts never crash the reader, and every text the game can write
// reads back to itself.
TEST(StoredDateTimeProperty, AnyTextIsSafeAndWrittenTextsRoundTrip) {
  Clock::SetUtcOffsetOverride(-7 * 3600);
  // A fixed seed, so a failing run can be repeated.
  std::mt19937_64 rng(99);
  const std::string alphabet = "0123456789-+ eE.x";
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    // Lengths of 0 to 23 cover the empty text and digit runs too long for 64 bits, which need at
    // most 19 digits.
    const size_t len = rng() % 24;
    for (size_t k = 0; k < len; ++k) t += alphabet[rng() % alphabet.size()];
    (void)StoredDateTime::Decode(t);

    // The + 1 lets kMaxTicks itself be drawn.
    const int64_t ticks = static_cast<int64_t>(rng() % static_cast<uint64_t>(StoredDateTime::kMaxTicks + 1));
    const std::string text = StoredDateTime::Encode(DateTime{ticks, 0});
    ASSERT_EQ(text[0], '-');
    auto back = StoredDateTime::Decode(text);
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(back->utcTicks, ticks);
    ASSERT_EQ(StoredDateTime::Encode(*back), text);
  }
  // A plain TEST has no fixture teardown, so the override is cleared by hand.
  Clock::SetUtcOffsetOverride(std::nullopt);
}

}  // namespace
}  // namespace qm
