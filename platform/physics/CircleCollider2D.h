#pragma once
// A circle around the collider's offset; the radius scales with the larger of
// the object's x and y scale.

#include "platform/physics/Collider2D.h"

namespace qm {

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() = default;
  explicit CircleCollider2D(float radius, Vector2 offset = {}) : _radius(radius) { SetOffset(offset); }

  float radius() const { return _radius; }
  void SetRadius(float r);

  void AppendShapes(ShapeBuilder& b) const override;

 private:
  float _radius = 0.5f;
};

}  // namespace qm
