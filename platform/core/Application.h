#pragma once
// What the game asks of the application: where its data lives, whether it
// runs headless, the development-build flag, focus, pausing and quitting.

#include <functional>
#include <string>
#include <vector>

namespace qm {

class Application {
 public:
  static const std::string& dataPath() { return _dataPath; }
  static const std::string& assetsPath() { return _assetsPath; }
  static bool headless() { return _headless; }
  static bool isDevelopmentBuild() {
#ifdef QM_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
  }
  static void Quit();
  // The app went to the background (window minimised) or came back.
  static void SetPaused(bool paused);
  static bool paused() { return _paused; }
  static void AddPauseListener(std::function<void(bool)> f) { _pauseListeners.push_back(std::move(f)); }
  static void ClearPauseListeners() { _pauseListeners.clear(); }
  static bool quitRequested() { return _quit; }
  // The window has the keyboard and pointer (false after it lost focus).
  static void SetFocused(bool focused) { _focused = focused; }
  static bool focused() { return _focused; }

  static void SetDataPath(std::string p) { _dataPath = std::move(p); }
  static void SetAssetsPath(std::string p) { _assetsPath = std::move(p); }
  static void SetHeadless(bool h) { _headless = h; }
  static void ResetQuit() { _quit = false; }

 private:
  static inline std::string _dataPath;
  static inline std::string _assetsPath = QM_ASSETS_DIR;
  static inline bool _headless = false;
  static inline bool _quit = false;
  static inline bool _paused = false;
  static inline bool _focused = true;
  static inline std::vector<std::function<void(bool)>> _pauseListeners;
};

}  // namespace qm
