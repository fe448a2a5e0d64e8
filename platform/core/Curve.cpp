/*
 * Sorts keyframes once, on construction; Evaluate's binary search for the two keys around a time
 * rests on that order.
 */
#include "platform/core/Curve.h"

#include <algorithm>
#include <cmath>

namespace qm {

Curve::Curve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
  // A stable sort keeps keys of equal time in the order given.
  std::stable_sort(_keys.begin(), _keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::Constant(float v) { return Curve({{0, v, 0, 0}}); }

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  // Slopes equal to the chord make the cubic a straight line; equal times get slope 0 instead of a
  // division by zero.
  float s = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return Curve({{t0, v0, s, s}, {t1, v1, s, s}});
}

float Curve::Evaluate(float t) const {
  if (_keys.empty()) return 0.0f;
  if (t <= _keys.front().time) return _keys.front().value;
  if (t >= _keys.back().time) return _keys.back().value;
  // With t strictly between the end keys, the result is neither begin nor end, so it - 1 is valid.
  auto it = std::upper_bound(_keys.begin(), _keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0.0f) return b.value;
  // An infinite slope on either side makes the segment a step, as editors do.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Slopes are scaled by dt because s runs from 0 to 1. Halfway, the values weigh 0.5 each and the
  // slopes 0.125 and -0.125.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace qm
