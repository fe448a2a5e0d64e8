#pragma once
// Tells the player, on screen, what went wrong at start-up (progress that
// cannot be saved, a damaged save moved aside): the list of start-up
// problems in a box at the foot of the screen for some seconds, then gone.
// A second one, placed elsewhere, says where a picture went.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class Text;

class StartupNotice : public Component {
 public:
  // Editor-set.
  SceneObject* panel = nullptr;
  Text* message = nullptr;
  float seconds = 10.0f;
  bool showsStartupProblems = true;  // off for a box that only shows later messages
  // While `clearOf` shows (the run's counter at the top), the box stands at
  // `clearPlace` instead of where the layout put it.
  SceneObject* clearOf = nullptr;
  struct Place {
    Vector2 anchor, pivot, position;
  };
  Place clearPlace;

  // Shows `text` in the box for `seconds`, over whatever it showed.
  void Show(const std::string& text);
  void Start() override;
  void Update() override;
  bool showing() const { return _until >= 0; }
  // Expires with this component: a message that comes later (a picture
  // written after the scene is gone) checks it first.
  std::weak_ptr<bool> alive() const { return _alive; }

 private:
  void PlacePanel();
  float _until = -1;
  bool _homeKnown = false;
  Place _home;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qm
