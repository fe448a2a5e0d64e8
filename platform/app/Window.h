#pragma once
// The desktop window: resizable, portrait, high-DPI aware, F11 for fullscreen.
// It turns SDL's events into the engine's input.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace qm {

class Window {
 public:
  // The window class the desktop entry names (StartupWMClass).
  static constexpr const char* kWindowClass = "quillmere";

  Window(const std::string& title, int width, int height);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const { return _window != nullptr; }
  const std::string& error() const { return _error; }
  SDL_Window* sdl() const { return _window; }

  // The size and place the player last left the window in are kept in this
  // file ("x y width height"); set before the window closes, read when it opens.
  static std::string GeometryFile();
  static void SetGeometryFile(std::string path);

  // Drains SDL's queue into Input and Screen; returns false on quit.
  bool PumpEvents();
  void ToggleFullscreen();
  // The window's icon, from RGBA pixels (0xRRGGBBAA, top row first).
  void SetIcon(int width, int height, const std::vector<uint32_t>& rgba);
  // Size of the drawable area in pixels (larger than the window on high-DPI).
  void DrawableSize(int& w, int& h) const;

 private:
  SDL_Window* _window = nullptr;
  std::string _error;
  bool _fullscreen = false;
  // Fullscreen made by hand: with no window manager to honour the request,
  // the window itself is moved over the whole display (and back).
  bool _handFullscreen = false;
  bool _spaceHolds = false;            // the space bar is down and holds the rope (not pressing a focused button)
  int _windowedW = 0, _windowedH = 0;  // the size to come back to from fullscreen
  int _windowedX = 0, _windowedY = 0;
  bool _placed = false;                    // opened at a kept place (its own area's, not its frame's)
  int _placeX = 0, _placeY = 0;            // that place
  static constexpr int kPlaceFrames = 30;  // frames in which the window manager may still move it
  int _placeFrames = 0;
  bool _placeMoved = false;
  static inline std::string _geometryFile;
  void SaveGeometry() const;
  // A gamepad's arrival, departure, buttons and stick, into Input.
  void PadEvent(const SDL_Event& e);
  bool _pads = false;                     // the game controller subsystem is up
  std::map<int32_t, void*> _controllers;  // open pads (SDL_GameController) by joystick instance id
};

}  // namespace qm
