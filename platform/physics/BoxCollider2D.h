#pragma once
// A box centred on the collider's offset.

#include "platform/physics/Collider2D.h"

namespace qm {

class BoxCollider2D : public Collider2D {
 public:
  BoxCollider2D() = default;
  explicit BoxCollider2D(Vector2 size, Vector2 offset = {}) : _size(size) { SetOffset(offset); }

  Vector2 size() const { return _size; }
  void SetSize(Vector2 s);

  void AppendShapes(ShapeBuilder& b) const override;

 private:
  Vector2 _size{1, 1};
};

}  // namespace qm
