#pragma once
// What the game may ask of the app as a whole: quit. (Erasing the save is
// Services::EraseAllPreferences.)

namespace qm {

class AppControl {
 public:
  // Asks the loop to stop after the current frame.
  static void Quit();
  static bool isDevelopmentBuild();
};

}  // namespace qm
