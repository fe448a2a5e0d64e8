/*
 * Turns an outline into convex pieces for Box2D. AppendShapes hands a convex outline to the
 * ShapeBuilder whole; another one is turned counter-clockwise and cut into triangles by ear
 * clipping. When the cutting gets stuck, the hull of the whole outline is used instead. SetPoints
 * stores a new outline and marks the shape dirty.
 */
#include "platform/physics/PolygonCollider2D.h"

#include "platform/core/EngineLog.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace qm {

namespace {

// Twice the signed area of triangle o, a, b, positive when they turn counter-clockwise: (0,0),
// (1,0), (0,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool IsConvex(const std::vector<Vector2>& p) {
  size_t n = p.size();
  int sign = 0;
  for (size_t i = 0; i < n; ++i) {
    float c = Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]);
    // Nearly straight corners have no vote, so an outline lying wholly on one line passes as
    // convex; ConvexPolygon then skips it for lack of area.
    if (std::fabs(c) < 1e-9f) continue;
    int s = c > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

// Ear clipping of a simple polygon wound counter-clockwise. False when the
// outline is not simple (no ear can be cut).
bool Triangulate(std::vector<Vector2> p, std::vector<Vector2>& tris) {
  while (p.size() > 3) {
    size_t n = p.size();
    bool cut = false;
    for (size_t i = 0; i < n && !cut; ++i) {
      Vector2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
      float turn = Cross(a, b, c);
      if (turn < 0) continue;  // reflex corner
      if (turn < 1e-9f) {      // collinear corner: drop it, it adds nothing
        p.erase(p.begin() + static_cast<long>(i));
        cut = true;
        break;
      }
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
        // InTriangle counts the border as inside, so a second vertex at the same place as a corner
        // would otherwise block this ear.
        if (p[j] == a || p[j] == b || p[j] == c) continue;
        empty = !InTriangle(p[j], a, b, c);
      }
      if (!empty) continue;
      tris.push_back(a);
      tris.push_back(b);
      tris.push_back(c);
      p.erase(p.begin() + static_cast<long>(i));
      cut = true;
    }
    if (!cut) return false;
  }
  if (p.size() == 3) tris.insert(tris.end(), p.begin(), p.end());
  return true;
}

}  // namespace

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
  _points = std::move(points);
  MarkShapeDirty();
}

void PolygonCollider2D::AppendShapes(ShapeBuilder& b) const {
  std::vector<Vector2> p;
  p.reserve(_points.size());
  for (Vector2 v : _points)
    if (p.empty() || (v - p.back()).sqrMagnitude() > 1e-12f) p.push_back(v + offset());
  while (p.size() > 1 && (p.front() - p.back()).sqrMagnitude() <= 1e-12f) p.pop_back();
  if (p.size() < 3) {
    ++b.skipped;
    return;
  }
  if (IsConvex(p)) {
    b.ConvexPolygon(p.data(), static_cast<int>(p.size()));
    return;
  }
  // Triangulate reads a negative turn as a reflex corner, so the convex corners of a clockwise
  // outline would all be refused.
  if (PolygonArea(p.data(), static_cast<int>(p.size())) < 0) std::reverse(p.begin(), p.end());
  std::vector<Vector2> tris;
  if (!Triangulate(p, tris)) {
    EngineLog::Warning(
        Str("PolygonCollider2D on '", gameObject().name, "': the outline crosses itself; using its convex hull"));
    // ConvexPolygon takes the hull itself, so the plain outline will do; triangles cut before the
    // failure are dropped.
    b.ConvexPolygon(p.data(), static_cast<int>(p.size()));
    return;
  }
  for (size_t i = 0; i + 2 < tris.size(); i += 3) b.ConvexPolygon(&tris[i], 3);
}

}  // namespace qm
