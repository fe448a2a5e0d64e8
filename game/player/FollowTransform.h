#pragma once
// Keeps its object with another transform along chosen axes, optionally at
// the offset it had at start. Placed on scene objects that must travel with
// the player (or anything else) on some axes only.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class FollowTransform : public Component {
 public:
  Transform* follow = nullptr;
  bool maintainOffset = false;
  bool followX = true;
  bool followY = false;
  bool followZ = false;

  void Start() override;
  void Update() override;

 private:
  Vector3 _offset;
};

}  // namespace qm
