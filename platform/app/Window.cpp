#include "platform/app/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/app/WindowPlace.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"

#include <SDL.h>
#include "platform/app/WindowManager.h"

#include <cstdlib>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Input.h"

namespace qm {

Window::Window(const std::string& title, int width, int height) {
  // The window's class is the desktop entry's StartupWMClass, so that the
  // desktop ties the window to the menu entry and its icon.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    _error = SDL_GetError();
    return;
  }
  // Without a display SDL quietly falls back to a driver that draws nowhere;
  // a game window there would run unseen. Only take one when asked for by name.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    _error = "no display to open a window on (SDL offers only its '" + driver + "' driver)";
    return;
  }
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Gamepads, plugged in before (their arrival comes as an event) or while
  // the game runs. Without the subsystem the game plays without them.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) _pads = true;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  // A first window fits the display's usable area (panels and docks left
  // out), keeping the game's portrait shape.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
    const int fitH = usable.h * 92 / 100, fitW = usable.w * 92 / 100;
    if (height > fitH) {
      width = std::max(180, width * fitH / height);
      height = fitH;
    }
    if (width > fitW) {
      height = std::max(320, height * fitW / width);
      width = fitW;
    }
  }
  // Then as the player last left it, fitted into the usable area of the
  // display it is mostly on; a place on no display is not taken.
  if (!_geometryFile.empty()) {
    std::string why;
    std::error_code ec;
    if (std::filesystem::exists(_geometryFile, ec)) {
      if (auto text = Files::ReadAll(_geometryFile, 256, why)) {
        if (auto kept = WindowPlace::Parse(*text, why)) {
          std::vector<WindowPlace> displays;
          for (int d = 0, n = SDL_GetNumVideoDisplays(); d < n; ++d) {
            SDL_Rect b{};
            if (SDL_GetDisplayUsableBounds(d, &b) == 0) displays.push_back({b.x, b.y, b.w, b.h});
          }
          if (auto fit = WindowPlace::FitInto(*kept, displays)) {
            x = static_cast<int>(fit->x);
            y = static_cast<int>(fit->y);
            width = static_cast<int>(fit->w);
            height = static_cast<int>(fit->h);
            _placed = true;
            _placeX = x;
            _placeY = y;
          } else {
            EngineLog::Info("the window's kept place is on no display: it opens in the middle");
          }
        } else {
          EngineLog::Warning(Str(_geometryFile, ": ", why, "; the window opens in the middle"));
        }
      } else {
        EngineLog::Warning(Str(_geometryFile, ": ", why, "; the window opens in the middle"));
      }
    }
  }
  // Made for GL from the start: the renderer would otherwise make the window
  // again for it. Without GL, a plain window (drawn by software).
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  _window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL);
  if (!_window) _window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
  if (!_window) {
    _error = SDL_GetError();
    return;
  }
  SDL_SetWindowMinimumSize(_window, 180, 320);
  int w, h;
  DrawableSize(w, h);
  Screen::SetSize(w, h);
}

std::string Window::GeometryFile() { return _geometryFile; }
void Window::SetGeometryFile(std::string path) { _geometryFile = std::move(path); }

void Window::SaveGeometry() const {
  if (!_window || _geometryFile.empty()) return;
  int x = 0, y = 0, w = 0, h = 0;
  if (_fullscreen) {
    x = _windowedX;
    y = _windowedY;
    w = _windowedW;
    h = _windowedH;
  } else {
    SDL_GetWindowPosition(_window, &x, &y);
    SDL_GetWindowSize(_window, &w, &h);
  }
  if (w <= 0 || h <= 0) return;
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d\n", x, y, w, h);
  std::string why;
  if (!Files::WriteAtomically(_geometryFile, text, 0600, why))
    EngineLog::Warning("cannot keep the window's place: " + why);
}

Window::~Window() {
  SaveGeometry();
  for (auto& [id, pad] : _controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  _controllers.clear();
  if (_pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (_window) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::DrawableSize(int& w, int& h) const { SDL_GetWindowSizeInPixels(_window, &w, &h); }

void Window::SetIcon(int width, int height, const std::vector<uint32_t>& rgba) {
  if (!_window || width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(rgba.data()), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_RGBA8888);
  if (!s) return;
  SDL_SetWindowIcon(_window, s);
  SDL_FreeSurface(s);
}

void Window::ToggleFullscreen() {
  _fullscreen = !_fullscreen;
  if (_fullscreen) {
    SDL_GetWindowSize(_window, &_windowedW, &_windowedH);
    SDL_GetWindowPosition(_window, &_windowedX, &_windowedY);
  }
  if (_fullscreen && !WindowManagerHonoursFullscreen(_window)) {
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
      _handFullscreen = true;
      SDL_SetWindowPosition(_window, bounds.x, bounds.y);
      SDL_SetWindowSize(_window, bounds.w, bounds.h);
      EngineLog::Info(Str("Fullscreen: no window manager, so the window covers the display itself (", bounds.w, "x",
                          bounds.h, ")"));
      return;
    }
  }
  if (!_fullscreen && _handFullscreen) {
    _handFullscreen = false;
    SDL_SetWindowSize(_window, _windowedW, _windowedH);
    SDL_SetWindowPosition(_window, _windowedX, _windowedY);
    return;
  }
  SDL_SetWindowFullscreen(_window, _fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Without a window manager nothing tells SDL that the window is back to its
  // own size: set it, so that SDL, the X window and our drawing agree.
  if (!_fullscreen && _windowedW > 0 && _windowedH > 0) SDL_SetWindowSize(_window, _windowedW, _windowedH);
}

void Window::PadEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (_controllers.emplace(id, pad).second) {
          const char* name = SDL_GameControllerName(pad);
          Input::PadPlugged(name ? name : "a gamepad");
        } else {
          SDL_GameControllerClose(pad);
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = _controllers.find(e.cdevice.which); it != _controllers.end()) {
        auto* pad = static_cast<SDL_GameController*>(it->second);
        const char* name = SDL_GameControllerName(pad);
        Input::PadUnplugged(name ? name : "a gamepad");
        SDL_GameControllerClose(pad);
        _controllers.erase(it);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: Input::PadPress(Input::PadButton::A, down); break;
        case SDL_CONTROLLER_BUTTON_B: Input::PadPress(Input::PadButton::B, down); break;
        case SDL_CONTROLLER_BUTTON_START: Input::PadPress(Input::PadButton::Start, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: Input::PadPress(Input::PadButton::Up, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: Input::PadPress(Input::PadButton::Down, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: Input::PadPress(Input::PadButton::Left, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: Input::PadPress(Input::PadButton::Right, down); break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: Input::PadPress(Input::PadButton::LeftShoulder, down); break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: Input::PadPress(Input::PadButton::RightShoulder, down); break;
        default: break;
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        Input::PadAxis(e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1, static_cast<float>(e.caxis.value) / 32767.0f);
      break;
    default: break;
  }
}

bool Window::PumpEvents() {
  int ww, wh, pw, ph;
  SDL_GetWindowSize(_window, &ww, &wh);
  DrawableSize(pw, ph);
  float sx = ww > 0 ? float(pw) / ww : 1.0f, sy = wh > 0 ? float(ph) / wh : 1.0f;
  // Screen pixels with the origin at the bottom-left.
  auto toScreen = [&](int x, int y) { return Vector2{x * sx, ph - y * sy}; };

  if (Input::Rumble r; Input::TakeRumble(r))
    for (auto& [id, pad] : _controllers) {
      auto level = [](float v) {
        return static_cast<Uint16>(std::lround(std::fmax(0.0f, std::fmin(1.0f, v)) * 0xFFFF));
      };
      SDL_GameControllerRumble(static_cast<SDL_GameController*>(pad), level(r.low), level(r.high),
                               static_cast<Uint32>(std::lround(r.seconds * 1000.0f)));
    }

  SDL_Event e;
  bool running = true;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: running = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Application::SetPaused(true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED) Application::SetPaused(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::SetFocused(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::SetFocused(true);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          DrawableSize(pw, ph);
          Screen::SetSize(pw, ph);
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
        if (e.key.keysym.sym == SDLK_SPACE && !Input::keyFocusActive()) {
          Input::SetKeyHeld(true);
          Input::Push({PointerEvent::Type::Down, PointerEvent::Source::Key, Input::pointerPosition(), -1});
          _spaceHolds = true;
        }
        if (e.key.keysym.sym == SDLK_TAB && (e.key.keysym.mod & KMOD_SHIFT))
          Input::PressKey(Keys::ShiftTab);
        else
          Input::PressKey(e.key.keysym.sym);
        break;
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_SPACE && _spaceHolds) {
          _spaceHolds = false;
          Input::SetKeyHeld(false);
          Input::Push({PointerEvent::Type::Up, PointerEvent::Source::Key, Input::pointerPosition(), -1});
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION: PadEvent(e); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          Input::SetMouseHeld(true);
          Input::Push({PointerEvent::Type::Down, PointerEvent::Source::Mouse, toScreen(e.button.x, e.button.y), 0});
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
          Input::SetMouseHeld(false);
          Input::Push({PointerEvent::Type::Up, PointerEvent::Source::Mouse, toScreen(e.button.x, e.button.y), 0});
        }
        break;
      case SDL_MOUSEMOTION:
        Input::Push({PointerEvent::Type::Move, PointerEvent::Source::Mouse, toScreen(e.motion.x, e.motion.y), 0});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        Vector2 p{e.tfinger.x * pw, ph - e.tfinger.y * ph};
        auto type = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                    : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                             : PointerEvent::Type::Move;
        if (type != PointerEvent::Type::Move) Input::SetTouchHeld(type == PointerEvent::Type::Down);
        Input::Push({type, PointerEvent::Source::Touch, p, static_cast<int>(e.tfinger.fingerId) + 1});
        break;
      }
      default: break;
    }
  }
  // A window manager that draws a frame may take the place asked for at
  // creation as the frame's: the window's own area then lands lower by the
  // title bar, and would creep down at every start. Once the window is up
  // (the manager has framed it), its own area is put where it was left.
  if (_placed && _placeFrames < kPlaceFrames) {
    ++_placeFrames;
    int px = 0, py = 0;
    SDL_GetWindowPosition(_window, &px, &py);
    if (px != _placeX || py != _placeY) {
      if (!_placeMoved) {
        SDL_SetWindowPosition(_window, _placeX, _placeY);
        _placeMoved = true;
      }
    }
  }
  // The drawable size is read again every frame: a fullscreen change (or a
  // window manager that sends no resize) must not leave the picture drawn
  // at the old size.
  DrawableSize(pw, ph);
  if (pw > 0 && ph > 0 && (pw != Screen::width() || ph != Screen::height())) Screen::SetSize(pw, ph);
  return running;
}

}  // namespace qm
