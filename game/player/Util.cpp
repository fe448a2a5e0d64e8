/*
 * Linear remapping and shortest-turn arithmetic on plain floats, with no state.
 */
#include "game/player/Util.h"

#include <cmath>

namespace qm::Util {

float Remap(float s, float a1, float a2, float b1, float b2) { return (s - a1) * (b2 - b1) / (a2 - a1) + b1; }

float RemapClamped(float s, float a1, float a2, float b1, float b2) {
  float r = Remap(s, a1, a2, b1, b2);
  if (r < b1) return b1;
  if (r > b2) return b2;
  return r;
}

float ShortestRotate(float from, float to) {
  float a = std::fmod(from + 360.0f, 360.0f);
  float b = std::fmod(to + 360.0f, 360.0f);
  if (a == b) return 0.0f;
  // From 350 to 10, up is 20 and down is 340, so the turn is +20; a tie at 180 goes up.
  float up = a < b ? b - a : 360.0f - a + b;
  float down = a < b ? a + 360.0f - b : a - b;
  return up <= down ? up : -down;
}

}  // namespace qm::Util
