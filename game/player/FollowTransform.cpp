/*
 * Sets the chosen coordinates from the followed transform every Update, plus the offset Start
 * measured.
 */
#include "game/player/FollowTransform.h"

#include "platform/core/Transform.h"

namespace qm {

void FollowTransform::Start() {
  _offset = Vector3::zero();
  // Otherwise the offset stays zero and the object lands on the followed coordinate itself.
  if (maintainOffset && follow) _offset = transform().position() - follow->position();
}

void FollowTransform::Update() {
  if (!follow) return;
  const Vector3 c = follow->position();
  Vector3 p = transform().position();
  if (followX) p.x = c.x + _offset.x;
  if (followY) p.y = c.y + _offset.y;
  if (followZ) p.z = c.z + _offset.z;
  transform().SetPosition(p);
}

}  // namespace qm
