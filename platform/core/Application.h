#pragma once
// What the game asks of the application: where its data lives, whether it
// runs headless, the development-build flag, and quitting.

#include <string>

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
  static bool quitRequested() { return _quit; }

  static void SetDataPath(std::string p) { _dataPath = std::move(p); }
  static void SetAssetsPath(std::string p) { _assetsPath = std::move(p); }
  static void SetHeadless(bool h) { _headless = h; }
  static void ResetQuit() { _quit = false; }

 private:
  static inline std::string _dataPath;
  static inline std::string _assetsPath = QM_ASSETS_DIR;
  static inline bool _headless = false;
  static inline bool _quit = false;
};

}  // namespace qm
