#pragma once
// A full-screen, invisible widget beneath all others: it remembers whether a
// pointer is down on it, so a press on a button above does not fire the rope.
// Each pointer (the mouse, each finger, the space bar) is held on its own:
// the catcher is down while any of them is.

#include <array>

#include "platform/core/Component.h"

namespace qm {

class TouchCatcher : public Component {
 public:
  bool MouseDown() const { return _count > 0; }
  void OnPointerDown(int pointerId = 0) {
    for (int i = 0; i < _count; ++i)
      if (_held[static_cast<size_t>(i)] == pointerId) return;
    if (_count < static_cast<int>(_held.size())) _held[static_cast<size_t>(_count++)] = pointerId;
  }
  void OnPointerUp(int pointerId = 0) {
    for (int i = 0; i < _count; ++i)
      if (_held[static_cast<size_t>(i)] == pointerId) {
        _held[static_cast<size_t>(i)] = _held[static_cast<size_t>(--_count)];
        return;
      }
  }
  // Forgets every held pointer (the window lost its input).
  void ReleaseAll() { _count = 0; }

 private:
  std::array<int, 10> _held{};
  int _count = 0;
};

}  // namespace qm
