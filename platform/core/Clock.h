#pragma once
// The local date and time. Nothing in the game reads the system clock
// directly: headless runs advance a virtual clock with the frames, and tests
// set it by hand.

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

// A span of whole seconds as a countdown shows it, "HH:MM:SS" (the hours
// within a day; a negative span shows as 00:00:00).
std::string CountdownClockText(int64_t seconds);

// An instant with the UTC offset it is seen under. Ticks are 100 ns units
// since 0001-01-01T00:00:00.
struct DateTime {
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerMillisecond = 10'000;
  static constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;
  // Ticks at 1970-01-01T00:00:00.
  static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;

  int64_t utcTicks = 0;
  int32_t utcOffsetSeconds = 0;

  int64_t localTicks() const { return utcTicks + utcOffsetSeconds * TicksPerSecond; }
  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  int dayOfYear() const;  // 1..366
  int dayOfWeek() const;  // 0 = Sunday

  DateTime AddSeconds(double s) const;
  double SecondsSince(const DateTime& earlier) const {
    return static_cast<double>(utcTicks - earlier.utcTicks) / TicksPerSecond;
  }
  bool operator<(const DateTime& o) const { return utcTicks < o.utcTicks; }
  bool operator==(const DateTime& o) const { return utcTicks == o.utcTicks; }

  // Builds an instant from local calendar fields under the given offset.
  static DateTime FromLocal(int year, int month, int day, int hour, int minute, int second, int ms,
                            int32_t utcOffsetSeconds);
  static int64_t DaysFromCivil(int y, int m, int d);
  // "YYYY-MM-DDTHH:MM:SS" as local time; nullopt when malformed or out of range.
  static std::optional<DateTime> ParseLocal(const std::string& text, int32_t utcOffsetSeconds);
  // "YYYY-MM-DD HH:MM:SS.mmm" in local time.
  std::string ToString() const;
};

class Clock {
 public:
  // Current local date and time.
  static DateTime Now();

  // System mode: the machine's clock (the default).
  static void UseSystemClock();
  // Virtual mode: `start` plus the real (or virtual) seconds the engine has
  // moved it by, frame by frame (MoveVirtual, at each frame's start).
  static void UseVirtualClock(DateTime start);
  static void MoveVirtual(double realSeconds);
  // Fixed mode for tests: Now() returns exactly this until changed.
  static void Set(DateTime fixed);
  static void Advance(double seconds);

  // The offset to local time; by default the system's for the instant.
  static int32_t UtcOffsetAt(int64_t utcTicks);
  static void SetUtcOffsetOverride(std::optional<int32_t> seconds);
  static int64_t SystemUtcTicks();
};

}  // namespace qm
