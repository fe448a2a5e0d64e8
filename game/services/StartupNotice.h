#pragma once
// Tells the player, on screen, what went wrong at start-up (progress that
// cannot be saved, a damaged save moved aside): the list of start-up
// problems in a box at the foot of the screen for some seconds, then gone.

#include <string>

#include "platform/core/Component.h"

namespace qm {

class Text;

class StartupNotice : public Component {
 public:
  // Editor-set.
  SceneObject* panel = nullptr;
  Text* message = nullptr;
  float seconds = 10.0f;

  void Start() override;
  void Update() override;
  bool showing() const { return _until >= 0; }

 private:
  float _until = -1;
};

}  // namespace qm
