/*
 * Each Update rebuilds the chosen coordinates from the bounds centre plus the offset taken once in
 * Start; the other axes keep the object's own value.
 */
#include "game/player/FollowAABB.h"

#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

namespace qm {

// Dereferences follow, so callers must check it first.
Vector3 FollowAABB::Centre() const { return follow->bounds().center; }

void FollowAABB::Start() {
  _offset = Vector3::zero();
  if (maintainOffset && follow) _offset = transform().position() - Centre();
}

void FollowAABB::Update() {
  if (!follow) return;
  const Vector3 c = Centre();
  Vector3 p = transform().position();
  if (followX) p.x = c.x + _offset.x;
  if (followY) p.y = c.y + _offset.y;
  if (followZ) p.z = c.z + _offset.z;
  transform().SetPosition(p);
}

}  // namespace qm
