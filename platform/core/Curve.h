#pragma once
// A float-to-float curve of Hermite keyframes, evaluated like an animation
// curve: each segment is a cubic Hermite between two keys using the left key's
// out-slope and the right key's in-slope; outside the keys the end values hold.

#include <vector>

namespace qm {

struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys);
  static Curve Constant(float value);
  static Curve Linear(float t0, float v0, float t1, float v1);

  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return _keys; }
  bool empty() const { return _keys.empty(); }

 private:
  std::vector<Keyframe> _keys;  // sorted by time
};

}  // namespace qm
