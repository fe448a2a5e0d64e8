#pragma once
// Keeps its object with the centre of a renderer's world bounding box along
// chosen axes, optionally at the offset it had at start. Unlike following a
// transform, this tracks what is drawn (a posed or ragdolled body).

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class Renderer;

class FollowAABB : public Component {
 public:
  Renderer* follow = nullptr;
  bool maintainOffset = false;
  bool followX = true;
  bool followY = false;
  bool followZ = false;

  void Start() override;
  void Update() override;

 private:
  Vector3 Centre() const;
  Vector3 _offset;
};

}  // namespace qm
