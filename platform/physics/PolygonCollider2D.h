#pragma once
// A closed polygon given by its outline (either winding). Convex outlines of
// up to eight points are one shape; anything else is split into triangles.

#include <vector>

#include "platform/physics/Collider2D.h"

namespace qm {

class PolygonCollider2D : public Collider2D {
 public:
  PolygonCollider2D() = default;
  explicit PolygonCollider2D(std::vector<Vector2> points) : _points(std::move(points)) {}

  const std::vector<Vector2>& points() const { return _points; }
  void SetPoints(std::vector<Vector2> points);

  void AppendShapes(ShapeBuilder& b) const override;

 private:
  std::vector<Vector2> _points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace qm
