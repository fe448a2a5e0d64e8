#include "game/progress/StoredDateTime.h"

#include <charconv>

namespace qm {

std::string StoredDateTime::Encode(const DateTime& t) {
  // Written only within what Decode reads back: a clock at the end of the
  // calendar plus a delay stays at the last instant.
  const int64_t ticks = t.utcTicks < 0 ? 0 : (t.utcTicks > kMaxTicks ? kMaxTicks : t.utcTicks);
  const uint64_t bits = (static_cast<uint64_t>(ticks) & kTicksMask) | kLocalKindBit;
  return std::to_string(static_cast<int64_t>(bits));
}

std::optional<DateTime> StoredDateTime::Decode(std::string_view text) {
  int64_t v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // Plain decimal only: from_chars takes no "+", spaces or hex, and refuses overflow.
  auto [end, ec] = std::from_chars(first, last, v);
  if (text.empty() || ec != std::errc() || end != last) return std::nullopt;
  const uint64_t bits = static_cast<uint64_t>(v);
  const int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
  if (ticks > kMaxTicks) return std::nullopt;
  int64_t utc = ticks;
  if (!(bits & kLocalKindBit) && !(bits & kUtcKindBit)) {
    // A clock reading of no stated zone: read it on the device's clock.
    int32_t off = Clock::UtcOffsetAt(ticks);
    utc = ticks -
          static_cast<int64_t>(Clock::UtcOffsetAt(ticks - off * DateTime::TicksPerSecond)) * DateTime::TicksPerSecond;
  }
  return DateTime{utc, Clock::UtcOffsetAt(utc)};
}

DateTime StoredDateTime::AddLocalDays(const DateTime& t, int days) {
  const int64_t local = t.localTicks() + static_cast<int64_t>(days) * DateTime::TicksPerDay;
  // The offset that applies at the new local reading: guess with the old
  // one, then settle on the offset at the instant that guess gives.
  int64_t utc = local - static_cast<int64_t>(t.utcOffsetSeconds) * DateTime::TicksPerSecond;
  int32_t off = Clock::UtcOffsetAt(utc);
  utc = local - static_cast<int64_t>(off) * DateTime::TicksPerSecond;
  int32_t off2 = Clock::UtcOffsetAt(utc);
  if (off2 != off) utc = local - static_cast<int64_t>(off2) * DateTime::TicksPerSecond;
  return DateTime{utc, Clock::UtcOffsetAt(utc)};
}

}  // namespace qm
