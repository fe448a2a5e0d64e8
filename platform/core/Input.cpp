/*
 * Collects pointer events, key presses and gamepad input into static state that the game reads
 * during the frame. BeginFrame has to run before the frame's input is fed in, as it drops the
 * previous events and keys; held flags last until they are released. Gamepad input is turned into
 * the same key codes and pointer events, so readers need no separate path for most of it.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EngineLog.h"

namespace qm {

void Input::BeginFrame() {
  _events.clear();
  _keys.clear();
  _pauseRequested = _padStart = false;
}

void Input::PadPress(PadButton b, bool down) {
  switch (b) {
    case PadButton::A:
      if (down) {
        // With a button in focus, A presses it; otherwise it is the finger.
        if (_keyFocusActive) {
          PressKey(Keys::Return);
        } else {
          // _padHolds records that this press became the finger, so the release sends its Up even
          // if a button has gained the focus meanwhile.
          _padHeld = _padHolds = true;
          Push({PointerEvent::Type::Down, PointerEvent::Source::Key, _pointer, -1});
        }
      } else if (_padHolds) {
        _padHeld = _padHolds = false;
        Push({PointerEvent::Type::Up, PointerEvent::Source::Key, _pointer, -1});
      }
      break;
    case PadButton::B:
      if (down) PressKey(Keys::Escape);
      break;
    case PadButton::Start:
      if (down) _padStart = true;
      break;
    case PadButton::Up:
      if (down) PressKey(Keys::Up);
      break;
    case PadButton::Down:
      if (down) PressKey(Keys::Down);
      break;
    case PadButton::Left:
      if (down) PressKey(Keys::Left);
      break;
    case PadButton::Right:
      if (down) PressKey(Keys::Right);
      break;
    case PadButton::LeftShoulder:
      if (down) PressKey(Keys::PageUp);
      break;
    case PadButton::RightShoulder:
      if (down) PressKey(Keys::PageDown);
      break;
  }
}

void Input::PadAxis(int axis, float value) {
  if (axis < 0 || axis > 1) return;
  // A push past most of the way is one step of the focus; the stick must
  // come back near the middle before the next.
  bool& out = _stickOut[axis];
  // The gap between 0.6 and 0.3 stops jitter from repeating a step: 0.7 presses once, 0.5 changes
  // nothing, and 0.2 makes the axis ready again.
  if (!out && std::fabs(value) > 0.6f) {
    out = true;
    PressKey(axis == 0 ? (value > 0 ? Keys::Right : Keys::Left) : (value > 0 ? Keys::Down : Keys::Up));
  } else if (out && std::fabs(value) < 0.3f) {
    out = false;
  }
}

void Input::PadPlugged(const std::string& name) {
  ++_pads;
  EngineLog::Info("gamepad connected: " + name);
}

void Input::PadUnplugged(const std::string& name) {
  if (_pads > 0) --_pads;
  EngineLog::Info("gamepad disconnected: " + name);
  // Goes through the normal release, so the Down already sent gets its matching Up.
  if (_padHolds) PadPress(PadButton::A, false);
  _pauseRequested = true;
}

void Input::Push(const PointerEvent& e) {
  // clear() keeps the capacity, so this reserve happens only before the first event.
  if (_events.capacity() == 0) _events.reserve(64);
  _events.push_back(e);
  _pointer = e.position;
}

void Input::PressKey(int32_t key) {
  if (_keys.capacity() == 0) _keys.reserve(16);
  _keys.push_back(key);
}

bool Input::KeyPressedThisFrame(int32_t key) { return std::find(_keys.begin(), _keys.end(), key) != _keys.end(); }

void Input::Reset() {
  _mouseHeld = _touchHeld = _keyHeld = _scriptHeld = _padHeld = _padHolds = _pauseRequested = _padStart = false;
  _stickOut[0] = _stickOut[1] = false;
  _pads = 0;
  _quit = false;
  _pointer = {};
  _events.clear();
  _keys.clear();
}

}  // namespace qm
