#pragma once
// What the game may ask of the app as a whole: quit, and erase every stored
// preference (the consent screen's start-over switch).

namespace qm {

class AppControl {
 public:
  // Removes every entry of the preference store, committed at once. False
  // (and an error on the log) when the store could not be cleared.
  static bool EraseAllPreferences();
  // Asks the loop to stop after the current frame.
  static void Quit();
  static bool isDevelopmentBuild();
};

}  // namespace qm
