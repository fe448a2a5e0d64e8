#pragma once
// Crops the room's screen-sized picture for the raw image that shows it: the
// image shows the part of the picture that lies under it on the screen, so
// the room reads as seen through a window in the panel, whatever the
// screen's shape.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class RawImage;

class CharacterView : public Component {
 public:
  RawImage* image = nullptr;

  void Start() override { Crop(); }
  void LateUpdate() override { Crop(); }
  void Crop();
};

// Places a viewpoint of the room so that its subject stands in the middle of
// the window that shows it, filling `fill` of the window's height: the room
// camera copies the viewpoint (see ChangingRoom).
class RoomViewpoint : public Component {
 public:
  Transform* subject = nullptr;
  float subjectHeight = 2.0f;  // world units to fit
  float fill = 0.85f;
  Vector3 aimOffset;           // added to the subject's position
  // Where the room is seen in this viewpoint's modes: the first on screen is framed.
  std::vector<RawImage*> windows;
  float fieldOfView = 30.0f;   // the room camera's, degrees

  void Start() override { Frame(); }
  void LateUpdate() override { Frame(); }
  int executionOrder() const override;
  void Frame();
};

}  // namespace qm
