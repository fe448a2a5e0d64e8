#pragma once
// The consent screen: the accept switch stores consent at once; the play
// button leaves the screen once consent is given. Twenty switches since the
// screen appeared erase every stored preference and quit: the testers' way
// to start over from a first launch.

#include "platform/anim/AnimationController.h"
#include "platform/core/Component.h"

namespace qm {

class SavedSettings;
class Services;
class ToggleController;
class ConsentHost;

class GdprUi : public Component {
 public:
  // Editor-set.
  SavedSettings* settings = nullptr;
  Services* services = nullptr;  // erases the save on the last switch
  ToggleController* acceptToggle = nullptr;
  AnimationController* anim = nullptr;  // bool "PlayEnabled": the play button can be pressed
  ConsentHost* gameState = nullptr;

  static inline const int PlayEnabled = AnimationController::StringToHash("PlayEnabled");
  // The switch that erases everything: the 20th since the screen appeared.
  static constexpr int EraseAtToggleCount = 21;

  void OnToggleAccept();
  void OnPlayClicked();
  int toggleCount() const { return _toggleCount; }

  void OnEnable() override;

 private:
  int _toggleCount = 0;
};

}  // namespace qm
