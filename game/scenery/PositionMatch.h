#pragma once
// Keeps a circle collider centred on another collider's bounds, every frame.

#include "platform/core/Component.h"

namespace qm {

class Collider2D;
class CircleCollider2D;

class PositionMatch : public Component {
 public:
  Collider2D* from = nullptr;
  CircleCollider2D* to = nullptr;
  void Update() override;
};

}  // namespace qm
