/*
 * Hands the builder a box as four counter-clockwise corners around the offset; a negative size
 * counts by magnitude, so (-2, 1) gives half extents 1 and 0.5.
 */
#include "platform/physics/BoxCollider2D.h"

#include "platform/physics/PhysicsInternal.h"

namespace qm {

void BoxCollider2D::SetSize(Vector2 s) {
  _size = s;
  MarkShapeDirty();
}

void BoxCollider2D::AppendShapes(ShapeBuilder& b) const {
  Vector2 h{std::fabs(_size.x) * 0.5f, std::fabs(_size.y) * 0.5f};
  Vector2 o = offset();
  Vector2 corners[4] = {o + Vector2{-h.x, -h.y}, o + Vector2{h.x, -h.y}, o + Vector2{h.x, h.y}, o + Vector2{-h.x, h.y}};
  b.ConvexPolygon(corners, 4);
}

}  // namespace qm
