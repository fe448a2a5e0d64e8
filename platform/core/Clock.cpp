/*
 * Turns 100 ns tick counts into calendar fields and back, and supplies the current time from one
 * of three sources. Field getters and ToString add the offset to the UTC ticks and pass the result
 * through Split, while ParseLocal and FromLocal go the opposite way through DaysFromCivil. The
 * clock's mode, base instant, summed seconds and offset override are shared by the static Clock
 * calls, and Now combines them afresh on each call. Choose a mode before relying on Now, because
 * each mode reads different parts of that state.
 */
#include "platform/core/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace qm {

// Hours wrap at a day, so 90061 seconds (25 h 1 min 1 s) shows as "01:01:01".
std::string CountdownClockText(int64_t seconds) {
  const long long total = seconds > 0 ? static_cast<long long>(seconds) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", (total / 3600) % 24, (total / 60) % 60, total % 60);
  return text;
}

namespace {
enum class Mode { System, Virtual, Fixed };
Mode g_mode = Mode::System;
DateTime g_base;
// Counts only in Virtual mode. Set leaves it alone, and UseVirtualClock zeroes it.
double g_virtualSeconds = 0;
std::optional<int32_t> g_offsetOverride;

// Days since 1970-01-01 to civil date (Howard Hinnant's algorithm).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // Shifts day 0 to 0000-03-01. With years starting in March the leap day comes last, so month
  // lengths follow one formula. Day 0 gives era 4, year-of-era 369, day-of-year 306, hence month
  // 1, day 1, and the year moves from 1969 to 1970.
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// Rounds towards minus infinity where plain division rounds towards zero: FloorDiv(-1, 86400) is
// -1, not 0. This keeps the remainder in Split non-negative for instants before 1970.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct Fields {
  int y, mo, d, h, mi, s, ms;
};
// One tick before the epoch gives days = -1 and a remainder one tick short of a day, so it reads
// 1969-12-31 23:59:59.999.
Fields Split(int64_t localTicks) {
  int64_t unixTicks = localTicks - DateTime::UnixEpochTicks;
  int64_t days = FloorDiv(unixTicks, DateTime::TicksPerDay);
  int64_t rem = unixTicks - days * DateTime::TicksPerDay;
  Fields f{};
  CivilFromDays(days, f.y, f.mo, f.d);
  int64_t secs = rem / DateTime::TicksPerSecond;
  f.h = static_cast<int>(secs / 3600);
  f.mi = static_cast<int>(secs / 60 % 60);
  f.s = static_cast<int>(secs % 60);
  f.ms = static_cast<int>(rem % DateTime::TicksPerSecond / DateTime::TicksPerMillisecond);
  return f;
}
}  // namespace

// Inverse of CivilFromDays, with the same March-based year. It doesn't check its arguments;
// ParseLocal does that before calling FromLocal.
int64_t DateTime::DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DateTime::year() const { return Split(localTicks()).y; }
int DateTime::month() const { return Split(localTicks()).mo; }
int DateTime::day() const { return Split(localTicks()).d; }
int DateTime::hour() const { return Split(localTicks()).h; }
int DateTime::minute() const { return Split(localTicks()).mi; }
int DateTime::second() const { return Split(localTicks()).s; }
int DateTime::millisecond() const { return Split(localTicks()).ms; }
int DateTime::dayOfYear() const {
  Fields f = Split(localTicks());
  return static_cast<int>(DaysFromCivil(f.y, f.mo, f.d) - DaysFromCivil(f.y, 1, 1) + 1);
}
int DateTime::dayOfWeek() const {
  int64_t days = FloorDiv(localTicks() - UnixEpochTicks, TicksPerDay);
  // Adding 7 keeps the sum positive when days % 7 is negative: day -1 gives (-1 + 7 + 4) % 7 = 3,
  // a Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}

DateTime DateTime::AddSeconds(double s) const {
  DateTime r = *this;
  r.utcTicks += std::llround(s * static_cast<double>(TicksPerSecond));
  return r;
}

DateTime DateTime::FromLocal(int y, int mo, int d, int h, int mi, int s, int ms, int32_t offset) {
  int64_t days = DaysFromCivil(y, mo, d);
  int64_t local = UnixEpochTicks + days * TicksPerDay +
                  ((static_cast<int64_t>(h) * 3600 + mi * 60 + s) * TicksPerSecond) + ms * TicksPerMillisecond;
  // Local time is UTC plus offset, so 12:00 at offset 3600 is stored as 11:00 UTC.
  return {local - static_cast<int64_t>(offset) * TicksPerSecond, offset};
}

std::optional<DateTime> DateTime::ParseLocal(const std::string& text, int32_t offset) {
  int y, mo, d, h, mi, s;
  char tail;
  // The extra %c must find nothing, so a count of 6 means no text is left over.
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return std::nullopt;
  // sscanf skips leading blanks, so " 2024-1-02T03:04:05" has 19 characters and still yields six
  // numbers; the fixed separator positions reject it.
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
  // The month must be checked before it indexes kDays below.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
    return std::nullopt;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[mo - 1] + (mo == 2 && leap)) return std::nullopt;
  return FromLocal(y, mo, d, h, mi, s, 0, offset);
}

std::string DateTime::ToString() const {
  Fields f = Split(localTicks());
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", f.y, f.mo, f.d, f.h, f.mi, f.s, f.ms);
  return buf;
}

int64_t Clock::SystemUtcTicks() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return DateTime::UnixEpochTicks + std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 10;
}

int32_t Clock::UtcOffsetAt(int64_t utcTicks) {
  if (g_offsetOverride) return *g_offsetOverride;
  // Floors to the whole second, also for instants before 1970.
  time_t t = static_cast<time_t>(FloorDiv(utcTicks - DateTime::UnixEpochTicks, DateTime::TicksPerSecond));
  struct tm local {};
  localtime_r(&t, &local);
  return static_cast<int32_t>(local.tm_gmtoff);
}

void Clock::SetUtcOffsetOverride(std::optional<int32_t> seconds) { g_offsetOverride = seconds; }

DateTime Clock::Now() {
  int64_t utc = 0;
  switch (g_mode) {
    case Mode::System: utc = SystemUtcTicks(); break;
    case Mode::Virtual:
      // Rounded, not truncated: ten seconds summed from frames may be 9.9999999...
      utc = g_base.utcTicks + std::llround(g_virtualSeconds * DateTime::TicksPerSecond);
      break;
    case Mode::Fixed: utc = g_base.utcTicks; break;
  }
  // The offset is looked up for the resulting instant; the one stored in g_base is not used.
  return {utc, UtcOffsetAt(utc)};
}

void Clock::UseSystemClock() { g_mode = Mode::System; }

void Clock::UseVirtualClock(DateTime start) {
  g_mode = Mode::Virtual;
  g_base = start;
  g_virtualSeconds = 0;
}

// Summed as the engine sums its real time, so that the two never drift apart.
void Clock::MoveVirtual(double realSeconds) { g_virtualSeconds += std::max(0.0, realSeconds); }

void Clock::Set(DateTime fixed) {
  g_mode = Mode::Fixed;
  g_base = fixed;
}

void Clock::Advance(double seconds) {
  // The system clock can't be shifted, so its present reading is frozen as a fixed base first. In
  // Virtual mode the base moves and the summed seconds still count on top.
  if (g_mode == Mode::System) {
    g_base = {SystemUtcTicks(), 0};
    g_mode = Mode::Fixed;
  }
  g_base = g_base.AddSeconds(seconds);
}

}  // namespace qm
