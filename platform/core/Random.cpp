#include "platform/core/Random.h"

#include <algorithm>

namespace qm {

// PCG32 (XSH RR): small, fast, and statistically sound.
uint32_t Random::Next() {
  uint64_t old = _state.s;
  _state.s = old * 6364136223846793005ULL + _state.inc;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

void Random::InitState(int32_t seed) {
  _state.s = 0;
  _state.inc = (static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 1u) | 1u;
  Next();
  _state.s += 0x853c49e6748fea9bULL ^ static_cast<uint64_t>(static_cast<uint32_t>(seed));
  Next();
}

uint32_t Random::NextUInt() { return Next(); }

int Random::Range(int low, int high) {
  if (high <= low) return low;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
  // Lemire's multiply-shift with rejection for an unbiased pick.
  uint64_t m = static_cast<uint64_t>(Next()) * span;
  uint32_t l = static_cast<uint32_t>(m);
  if (l < span) {
    uint32_t t = static_cast<uint32_t>((0x100000000ULL - span) % span);
    while (l < t) {
      m = static_cast<uint64_t>(Next()) * span;
      l = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(low + static_cast<int64_t>(m >> 32));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 are reachable.
  return static_cast<float>(Next() >> 8) / 16777215.0f;
}

float Random::Range(float low, float high) {
  // Rounding in low + span * 1 can land just past high; keep the ends exact.
  float r = low + (high - low) * value();
  return std::clamp(r, std::min(low, high), std::max(low, high));
}

}  // namespace qm
