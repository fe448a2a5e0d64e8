/*
 * Copies the points shifted by the offset and hands them to the builder as one open chain;
 * replacing them requests a rebuild.
 */
#include "platform/physics/EdgeCollider2D.h"

#include "platform/physics/PhysicsInternal.h"

namespace qm {

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
  _points = std::move(points);
  MarkShapeDirty();
}

void EdgeCollider2D::AppendShapes(ShapeBuilder& b) const {
  std::vector<Vector2> p;
  p.reserve(_points.size());
  for (Vector2 v : _points) p.push_back(v + offset());
  b.Chain(p.data(), static_cast<int>(p.size()));
}

}  // namespace qm
