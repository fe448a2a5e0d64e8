/*
 * Keeps a box as centre and half size; growing it goes through the corners and back by
 * FromMinMax().
 */
#pragma once
// An axis-aligned box in world space, as renderers report it.

#include "platform/core/Math.h"

namespace qm {

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size

  Bounds() = default;
  Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
  // Corners (0,0,0) and (4,2,2) give centre (2,1,1) and size (4,2,2), which the constructor
  // halves.
  static Bounds FromMinMax(Vector3 mn, Vector3 mx) { return Bounds((mn + mx) * 0.5f, mx - mn); }

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(Vector3 mn, Vector3 mx) { *this = FromMinMax(mn, mx); }
  // A box from 0 to 2 on x, given a point at 5, then spans 0 to 5.
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  void Encapsulate(const Bounds& b) { SetMinMax(Vector3::Min(min(), b.min()), Vector3::Max(max(), b.max())); }
  bool Contains(Vector3 p) const {
    Vector3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  bool Intersects(const Bounds& o) const {
    Vector3 a = min(), b = max(), c = o.min(), d = o.max();
    // Touching counts: 0..1 and 1..2 intersect.
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  bool operator==(const Bounds&) const = default;
};

}  // namespace qm
