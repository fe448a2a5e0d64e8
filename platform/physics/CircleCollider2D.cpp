/*
 * Passes the offset and unscaled radius to the builder; setting the radius requests a rebuild.
 */
#include "platform/physics/CircleCollider2D.h"

#include "platform/physics/PhysicsInternal.h"

namespace qm {

void CircleCollider2D::SetRadius(float r) {
  _radius = r;
  MarkShapeDirty();
}

void CircleCollider2D::AppendShapes(ShapeBuilder& b) const { b.Circle(offset(), _radius); }

}  // namespace qm
