#include "platform/render/Gradient.h"

#include <algorithm>

namespace qm {

Gradient::Gradient(std::vector<Key> keys) : _keys(std::move(keys)) {
  // A stable sort keeps keys with equal times in the given order, so a hard step runs from the
  // first to the second.
  std::stable_sort(_keys.begin(), _keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float t) const {
  if (_keys.empty()) return Color::white();
  if (t <= _keys.front().time) return _keys.front().color;
  if (t >= _keys.back().time) return _keys.back().color;
  for (size_t i = 1; i < _keys.size(); ++i)
    if (t <= _keys[i].time) {
      const Key& a = _keys[i - 1];
      const Key& b = _keys[i];
      float span = b.time - a.time;
      // Keys at 0.2 and 0.6 with t 0.3 blend by 0.1 / 0.4, a quarter.
      return Color::Lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1.0f);
    }
  return _keys.back().color;
}

}  // namespace qm
