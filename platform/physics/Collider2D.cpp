/*
 * Holds a collider's settings and its registration with the physics world. Setters don't touch the
 * fixtures: they mark the collider dirty for the world to rebuild. Queries first let the world
 * catch up, then read the fixtures. Unregistering is guarded by _registered, as OnDisable,
 * OnDestroy and the destructor can follow one another.
 */
#include "platform/physics/Collider2D.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace qm {

Collider2D::~Collider2D() {
  if (_registered && _world) _world->Unregister(*this);
}

void Collider2D::OnEnable() {
  _world = &PhysicsWorld2D::For(scene());
  _world->Register(*this);
}

void Collider2D::OnDisable() {
  if (_registered && _world) _world->Unregister(*this);
}

void Collider2D::OnDestroy() { OnDisable(); }

void Collider2D::MarkShapeDirty() {
  if (_registered && _world) _world->MarkDirty(*this);
}

void Collider2D::SetIsTrigger(bool on) {
  if (_isTrigger == on) return;
  _isTrigger = on;
  MarkShapeDirty();
}

void Collider2D::SetOffset(Vector2 o) {
  _offset = o;
  MarkShapeDirty();
}

void Collider2D::SetFriction(float f) {
  _friction = f;
  MarkShapeDirty();
}

void Collider2D::SetBounciness(float b) {
  _bounciness = b;
  MarkShapeDirty();
}

Body2D* Collider2D::attachedBody() const {
  if (_registered && _world && _dirty) _world->Flush();
  return _attached;
}

Bounds2D Collider2D::bounds() const {
  if (_registered && _world) _world->SyncTransforms();
  Vector3 p = const_cast<Collider2D*>(this)->transform().position();
  if (_fixtures.empty()) return {{p.x, p.y}, {p.x, p.y}};
  // The inverted box makes the first AABB replace both corners; with no fixtures it would stay
  // infinite, hence the early return above.
  Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (FixtureHandle* h : _fixtures) {
    b2Fixture* f = B2(h);
    // A chain shape has one child per segment, so child 0 alone would give too small a box.
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
      b2AABB a;
      f->GetShape()->ComputeAABB(&a, f->GetBody()->GetTransform(), i);
      lo = {std::min(lo.x, a.lowerBound.x), std::min(lo.y, a.lowerBound.y)};
      hi = {std::max(hi.x, a.upperBound.x), std::max(hi.y, a.upperBound.y)};
    }
  }
  return {lo, hi};
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
  if (_registered && _world) _world->SyncTransforms();
  // Box2D's edge and chain shapes have no inside, so TestPoint is false for them everywhere.
  for (FixtureHandle* h : _fixtures)
    if (B2(h)->TestPoint(ToB2(worldPoint))) return true;
  return false;
}

}  // namespace qm
