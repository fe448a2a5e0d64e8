#pragma once
// Shared by the physics sources only: Box2D stays behind this folder.

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/physics/BackendHandles.h"

namespace qm {

class Collider2D;

// The public headers' opaque handles and the backend's own types, one for
// the other: a handle is the backend object's address under our own name.
inline b2Body* B2(BodyHandle* h) { return reinterpret_cast<b2Body*>(h); }
inline b2Joint* B2(JointHandle* h) { return reinterpret_cast<b2Joint*>(h); }
inline b2Fixture* B2(FixtureHandle* h) { return reinterpret_cast<b2Fixture*>(h); }
inline b2World& B2(WorldHandle* h) { return *reinterpret_cast<b2World*>(h); }
inline BodyHandle* Handle(b2Body* b) { return reinterpret_cast<BodyHandle*>(b); }
inline JointHandle* Handle(b2Joint* j) { return reinterpret_cast<JointHandle*>(j); }
inline FixtureHandle* Handle(b2Fixture* f) { return reinterpret_cast<FixtureHandle*>(f); }
inline WorldHandle* Handle(b2World* w) { return reinterpret_cast<WorldHandle*>(w); }

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

// The turn about z of a 3D rotation, in radians: where it takes the x axis
// (or the y axis, when x is turned out of the plane).
inline float PlaneAngle(const Quaternion& q) {
  Vector3 r = q * Vector3{1, 0, 0};
  if (r.x * r.x + r.y * r.y > 1e-8f) return std::atan2(r.y, r.x);
  Vector3 u = q * Vector3{0, 1, 0};
  return std::atan2(u.y, u.x) - Mathf::PI * 0.5f;
}

// A 2D affine map: p -> (m00 x + m01 y + tx, m10 x + m11 y + ty).
struct Affine2 {
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1, tx = 0, ty = 0;
  Vector2 operator()(Vector2 p) const { return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty}; }
  float det() const { return m00 * m11 - m01 * m10; }
  bool Near(const float s[6], float eps = 1e-5f) const {
    const float v[6] = {m00, m01, m10, m11, tx, ty};
    for (int i = 0; i < 6; ++i)
      if (std::fabs(v[i] - s[i]) > eps) return false;
    return true;
  }
  void Store(float s[6]) const {
    s[0] = m00;
    s[1] = m01;
    s[2] = m10;
    s[3] = m11;
    s[4] = tx;
    s[5] = ty;
  }
};

// The map from a transform's local xy plane into the frame of a body at
// (position, angle): what a collider's shape points go through.
inline Affine2 LocalToBodyFrame(const Transform& t, b2Vec2 bodyPos, float bodyAngle) {
  const Matrix4x4& m = t.localToWorldMatrix();
  Vector3 cx = m.GetColumn3(0), cy = m.GetColumn3(1), ct = m.GetColumn3(3);
  float c = std::cos(bodyAngle), s = std::sin(bodyAngle);
  auto rot = [&](float x, float y) { return Vector2{c * x + s * y, -s * x + c * y}; };
  Vector2 a = rot(cx.x, cx.y), b = rot(cy.x, cy.y), o = rot(ct.x - bodyPos.x, ct.y - bodyPos.y);
  return {a.x, b.x, a.y, b.y, o.x, o.y};
}

// Convex hull (counter-clockwise) of points, with near-duplicates welded.
// Returns the number of hull points written to out (out must hold n).
int ConvexHull(const Vector2* pts, int n, Vector2* out);
float PolygonArea(const Vector2* pts, int n);  // signed, positive counter-clockwise

// Builds a collider's fixtures: colliders call the shape methods with points
// in their local space; the builder maps them into the body, checks they make
// a usable shape and creates the fixtures.
struct ShapeBuilder {
  Affine2 map;
  b2Body* body = nullptr;
  b2FixtureDef def;
  std::vector<FixtureHandle*>* out = nullptr;
  const Collider2D* owner = nullptr;
  int skipped = 0;

  float radiusScale() const {
    return std::max(std::sqrt(map.m00 * map.m00 + map.m10 * map.m10), std::sqrt(map.m01 * map.m01 + map.m11 * map.m11));
  }
  // A convex polygon (any winding, any number of points: its hull is used,
  // split when it has more corners than a Box2D polygon takes).
  void ConvexPolygon(const Vector2* localPts, int n);
  void Circle(Vector2 localCentre, float localRadius);
  void Edge(Vector2 a, Vector2 b);
  // An open polyline, solid from both sides, smooth across its joints.
  void Chain(const Vector2* localPts, int n);

 private:
  void Add(const b2Shape& s);
};

// Gives a dynamic body the mass `mass`, scaling the inertia its shapes give
// it; a body without solid shapes turns like a small disc of that mass.
void SetBodyMass(b2Body* body, float mass);

// Line drawing of one fixture where its body is now.
void DrawFixture(const b2Fixture& f, Color colour, const std::function<void(Vector2, Vector2, Color)>& line);

}  // namespace qm
