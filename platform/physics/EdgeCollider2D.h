#pragma once
// An open chain of line segments, solid from both sides.

#include <vector>

#include "platform/physics/Collider2D.h"

namespace qm {

class EdgeCollider2D : public Collider2D {
 public:
  EdgeCollider2D() = default;
  explicit EdgeCollider2D(std::vector<Vector2> points) : _points(std::move(points)) {}

  const std::vector<Vector2>& points() const { return _points; }
  void SetPoints(std::vector<Vector2> points);

  void AppendShapes(ShapeBuilder& b) const override;

 private:
  std::vector<Vector2> _points{{-0.5f, 0}, {0.5f, 0}};
};

}  // namespace qm
