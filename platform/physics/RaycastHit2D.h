#pragma once
// The nearest hit of a 2D ray cast.

#include "platform/core/Math.h"

namespace qm {

class Collider2D;
class Body2D;

struct RaycastHit2D {
  Vector2 point;       // where the ray meets the collider's surface
  Vector2 normal;      // the surface normal there (unit length)
  float distance = 0;  // from the ray's origin to point
  float fraction = 0;  // distance / the distance asked for (0 for an unlimited ray)
  Collider2D* collider = nullptr;
  Body2D* rigidbody = nullptr;  // the collider's attached body, if any
};

}  // namespace qm
