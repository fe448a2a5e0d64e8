#pragma once
// Pointer and key input gathered by the loop each frame. The primary button is
// the game's one input: the left mouse button, a touch, or the space bar.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace qm {

// Key codes as the window reports them (SDL keycodes).
namespace Keys {
inline constexpr int32_t Tab = 9;
inline constexpr int32_t Return = 13;
inline constexpr int32_t Escape = 27;
inline constexpr int32_t Space = 32;
inline constexpr int32_t Right = 0x4000004F;
inline constexpr int32_t Left = 0x40000050;
inline constexpr int32_t Down = 0x40000051;
inline constexpr int32_t Up = 0x40000052;
inline constexpr int32_t PageUp = 0x4000004B;
inline constexpr int32_t PageDown = 0x4000004E;
// Not a key of its own: Tab with Shift held, as the window reports it.
inline constexpr int32_t ShiftTab = 0x7000'0009;
inline constexpr int32_t F11 = 0x40000044;
inline constexpr int32_t F12 = 0x40000045;
}  // namespace Keys

struct PointerEvent {
  enum class Type { Down, Up, Move };
  enum class Source { Mouse, Touch, Key, Script };
  Type type = Type::Down;
  Source source = Source::Mouse;
  Vector2 position;  // screen pixels, origin bottom-left
  int pointerId = 0;
};

class Input {
 public:
  // Held state of the primary button, as of the current frame.
  static bool primaryHeld() { return _mouseHeld || _touchHeld || _keyHeld || _scriptHeld || _padHeld; }
  static Vector2 pointerPosition() { return _pointer; }
  // Pointer events that arrived for this frame, in order.
  static const std::vector<PointerEvent>& events() { return _events; }
  static bool quitRequested() { return _quit; }
  // Keys pressed this frame, by SDL keycode.
  static bool KeyPressedThisFrame(int32_t key);
  // Anything from the player this frame: a pointer event, a key, a held button.
  static bool anyThisFrame() { return !_events.empty() || !_keys.empty() || primaryHeld(); }

  // --- fed by the loop, input scripts and tests ---
  static void BeginFrame();
  static void Push(const PointerEvent& e);
  static void SetMouseHeld(bool on) { _mouseHeld = on; }
  static void SetTouchHeld(bool on) { _touchHeld = on; }
  static void SetKeyHeld(bool on) { _keyHeld = on; }
  // While a button has the keyboard focus, the space bar presses it instead
  // of holding the rope: the window asks this before it holds.
  static void SetKeyFocusActive(bool on) { _keyFocusActive = on; }
  static bool keyFocusActive() { return _keyFocusActive; }
  static void SetScriptHeld(bool on) { _scriptHeld = on; }
  static void SetPointer(Vector2 p) { _pointer = p; }
  static void PressKey(int32_t key);
  static void RequestQuit() { _quit = true; }
  static void Reset();

  // --- a gamepad, as the window (SDL's game controller) or a script reports it ---
  // A is the finger (it holds the rope, or presses the focused button), B is
  // back, Start pauses a run (and lets it go on), the d-pad and the left
  // stick move the focus as the arrow keys do.
  // The shoulder buttons turn the pages of the paging control on screen, as
  // Page Up and Page Down do.
  enum class PadButton { A, B, Start, Up, Down, Left, Right, LeftShoulder, RightShoulder };
  static void PadPress(PadButton b, bool down);
  // The left stick, -1..1 on each axis (y down, as SDL gives it).
  static void PadAxis(int axis, float value);
  static void PadPlugged(const std::string& name);
  // A pad gone: what it held is let go, and a run in play is paused.
  static void PadUnplugged(const std::string& name);
  static int padsConnected() { return _pads; }
  // A pause asked for this frame: a pad unplugged.
  static bool pauseRequested() { return _pauseRequested; }
  // Start pressed this frame: pauses a run, or lets a paused one go on.
  static bool padStartPressed() { return _padStart; }
  // A rumble of every plugged-in pad (each motor 0..1), carried out by the
  // window at its next events; a later request replaces one not yet carried out.
  struct Rumble {
    float low = 0, high = 0, seconds = 0;
  };
  static void RequestRumble(float low, float high, float seconds) {
    _rumbleLow = low;
    _rumbleHigh = high;
    _rumbleSeconds = seconds;
    _rumblePending = true;
    ++_rumbles;
  }
  static bool TakeRumble(Rumble& out) {
    if (!_rumblePending) return false;
    _rumblePending = false;
    out = {_rumbleLow, _rumbleHigh, _rumbleSeconds};
    return true;
  }
  static int rumbleRequests() { return _rumbles; }

 private:
  static inline bool _mouseHeld = false, _touchHeld = false, _keyHeld = false, _scriptHeld = false;
  static inline bool _keyFocusActive = false;
  static inline bool _padHeld = false, _padHolds = false, _pauseRequested = false, _padStart = false;
  static inline int _pads = 0;
  static inline float _rumbleLow = 0, _rumbleHigh = 0, _rumbleSeconds = 0;
  static inline bool _rumblePending = false;
  static inline int _rumbles = 0;
  static inline bool _stickOut[2] = {false, false};
  static inline bool _quit = false;
  static inline Vector2 _pointer;
  static inline std::vector<PointerEvent> _events;
  static inline std::vector<int32_t> _keys;
};

// Size of the drawable area in pixels and the part of it not covered by
// notches or system bars.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class Screen {
 public:
  using Rect = ScreenRect;
  static int width() { return _width; }
  static int height() { return _height; }
  static Rect safeArea() { return _safe.width > 0 ? _safe : Rect{0, 0, float(_width), float(_height)}; }
  static void SetSize(int w, int h) {
    _width = w;
    _height = h;
  }
  static void SetSafeArea(Rect r) { _safe = r; }

 private:
  static inline int _width = 1080, _height = 1920;
  static inline ScreenRect _safe{};
};

}  // namespace qm
