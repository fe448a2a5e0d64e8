/*
 * Each frame the source bounds' centre is converted to the circle's local space and set as its
 * offset, leaving its object where it is.
 */
#include "game/scenery/PositionMatch.h"

#include "platform/core/Transform.h"
#include "platform/physics/CircleCollider2D.h"

namespace qm {

void PositionMatch::Update() {
  if (!from || !to) return;
  Vector2 c = from->bounds().center();
  Vector3 local = to->transform().InverseTransformPoint({c.x, c.y, to->transform().position().z});
  to->SetOffset({local.x, local.y});
}

}  // namespace qm
