#pragma once
// A full-screen, invisible widget beneath all others: it remembers whether a
// pointer is down on it, so a press on a button above does not fire the rope.

#include "platform/core/Component.h"

namespace qm {

class TouchCatcher : public Component {
 public:
  bool MouseDown() const { return _mouseDown; }
  void OnPointerDown() { _mouseDown = true; }
  void OnPointerUp() { _mouseDown = false; }

 private:
  bool _mouseDown = false;
};

}  // namespace qm
