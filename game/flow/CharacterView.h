#pragma once
// Shows the room's picture whole in its raw image: the picture is made at
// the image's size on screen (see ChangingRoom), so nothing is stretched
// whatever the screen's shape.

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
// the picture, filling `fill` of its height: the room camera copies the
// viewpoint (see ChangingRoom).
class RoomViewpoint : public Component {
 public:
  Transform* subject = nullptr;
  float subjectHeight = 2.0f;  // world units to fit
  float fill = 0.85f;
  Vector3 aimOffset;  // added to the subject's position
  // Where the room is seen in this viewpoint's modes: the first on screen is framed.
  std::vector<RawImage*> windows;
  float fieldOfView = 30.0f;  // the room camera's, degrees
  // Seen from above by `pitch` and from the side by `yaw` (degrees); 0, 0 is straight on.
  float pitch = 0, yaw = 0;

  void Start() override { Frame(); }
  void LateUpdate() override { Frame(); }
  int executionOrder() const override;
  void Frame();
};

}  // namespace qm
