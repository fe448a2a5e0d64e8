#pragma once
// A colour ramp over 0..1 of colour keys, linearly blended, clamped at the ends.

#include <vector>

#include "platform/core/Math.h"

namespace qm {

class Gradient {
 public:
  struct Key {
    float time = 0;
    Color color;
  };
  Gradient() = default;
  explicit Gradient(std::vector<Key> keys);
  static Gradient Constant(Color c) { return Gradient({{0, c}}); }
  static Gradient Linear(Color a, Color b) { return Gradient({{0, a}, {1, b}}); }

  Color Evaluate(float t) const;
  bool empty() const { return _keys.empty(); }
  const std::vector<Key>& keys() const { return _keys; }

 private:
  std::vector<Key> _keys;  // sorted by time
};

}  // namespace qm
