#pragma once
// The stored form of a date and time: a signed 64-bit integer as decimal
// text. The game writes instants as UTC ticks in bits 0..61 with bit 63 set
// (so the text starts with "-"); reading also accepts the two other kinds:
// bit 63 clear with bit 62 set (UTC ticks) or clear (a clock reading in an
// unspecified zone, taken as local).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Clock.h"

namespace qm {

class StoredDateTime {
 public:
  static constexpr uint64_t kLocalKindBit = 1ULL << 63;
  static constexpr uint64_t kUtcKindBit = 1ULL << 62;
  static constexpr uint64_t kTicksMask = (1ULL << 62) - 1;
  // 9999-12-31T23:59:59.9999999
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999LL;

  // Instants before 0001-01-01 or after kMaxTicks are written as those ends.
  static std::string Encode(const DateTime& t);
  // The instant, seen under the device's current time zone; nullopt when the
  // text is not a decimal 64-bit integer or its ticks are out of range.
  static std::optional<DateTime> Decode(std::string_view text);
  // The same local clock reading on the next calendar day (the UTC step is
  // 24 hours except across a change of the zone's offset).
  static DateTime AddLocalDays(const DateTime& t, int days);
};

}  // namespace qm
