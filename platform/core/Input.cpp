/*
 * Collects a frame's pointer events and key presses: BeginFrame empties both lists, Push and
 * PressKey fill them, and held flags last until changed.
 */
#include "platform/core/Input.h"

#include <algorithm>

namespace qm {

void Input::BeginFrame() {
  _events.clear();
  _keys.clear();
}

void Input::Push(const PointerEvent& e) {
  if (_events.capacity() == 0) _events.reserve(64);
  _events.push_back(e);
  // The newest event's position wins, whatever its type.
  _pointer = e.position;
}

void Input::PressKey(int32_t key) {
  if (_keys.capacity() == 0) _keys.reserve(16);
  _keys.push_back(key);
}

bool Input::KeyPressedThisFrame(int32_t key) { return std::find(_keys.begin(), _keys.end(), key) != _keys.end(); }

void Input::Reset() {
  _mouseHeld = _touchHeld = _keyHeld = _scriptHeld = false;
  _quit = false;
  _pointer = {};
  _events.clear();
  _keys.clear();
}

}  // namespace qm
