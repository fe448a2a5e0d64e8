#pragma once
// What a component receives when a collision of its object begins. Filled in
// from the moment the two colliders started touching, delivered after the step.

#include "platform/core/Math.h"

namespace qm {

class Collider2D;
class Body2D;
class SceneObject;

class Collision2D {
 public:
  Collider2D* collider = nullptr;       // the other collider
  Collider2D* otherCollider = nullptr;  // ours, the one on the receiving side
  Body2D* rigidbody = nullptr;          // the other collider's body, if any
  Body2D* otherRigidbody = nullptr;     // our body, if any

  int contactCount = 0;  // 1 or 2 manifold points
  Vector2 points[2];
  Vector2 point;   // the first contact point (world)
  Vector2 normal;  // unit, pointing from the other collider towards ours
  // Velocity of the other body relative to ours at the contact point, as it
  // was when the contact began (before the solver resolved it).
  Vector2 relativeVelocity;

  // The other collider's object (the one whose tag handlers look at).
  SceneObject& gameObject() const;
};

}  // namespace qm
