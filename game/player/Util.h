#pragma once
// Float helpers used across the game.

namespace qm::Util {

// (s - a1) * (b2 - b1) / (a2 - a1) + b1; a1 == a2 is the caller's fault.
float Remap(float s, float a1, float a2, float b1, float b2);
// Remap, then held inside [b1, b2] (callers pass b1 < b2).
float RemapClamped(float s, float a1, float a2, float b1, float b2);
// Signed shortest turn from one angle to another in degrees, in (-180, 180].
float ShortestRotate(float from, float to);

}  // namespace qm::Util
