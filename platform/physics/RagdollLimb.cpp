/*
 * Couples a 3D transform to a flat Box2D body in the RagdollWorld. OnEnable only registers the
 * limb; the first accessor or physics step builds body, shape and hinge through EnsureBuilt. While
 * kinematic, the transform is pushed to the body; while dynamic, WriteBack turns the body's motion
 * into a pose relative to the one taken by Capture. The change stamp tells outside moves of the
 * transform from the limb's own writes. Release undoes all of it and may run more than once.
 */
#include "platform/physics/RagdollLimb.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RagdollWorld.h"

namespace qm {

namespace {
// Box2D replaces a mass of zero or less by 1, so very light limbs are held just above zero
// instead.
constexpr float kMinMass = 1e-4f;
}

RagdollLimb::~RagdollLimb() { Release(); }

// The body is made on first use (or at the next physics step), so that the
// scene builder can set the shape fields after adding the component.
void RagdollLimb::OnEnable() {
  if (_registered) return;
  _world = &RagdollWorld::For(scene());
  // The count of transform ancestors (0 for a root, 2 for a grandchild) is the world's sort key,
  // so it must be set before Register.
  _depth = 0;
  for (Transform* t = transform().parent(); t; t = t->parent()) ++_depth;
  _world->Register(*this);
  _registered = true;
}

// Const so that the getters can build too. Before OnEnable, or after Release, it does nothing and
// callers must cope with a null body.
void RagdollLimb::EnsureBuilt() const {
  if (_registered && !_body) const_cast<RagdollLimb*>(this)->Build();
}

void RagdollLimb::OnDisable() { Release(); }

void RagdollLimb::OnDestroy() { Release(); }

void RagdollLimb::Build() {
  Transform& t = transform();
  Vector3 p = t.position();
  float a = PlaneAngle(t.rotation());
  b2BodyDef d;
  d.type = _kinematic ? b2_kinematicBody : b2_dynamicBody;
  d.position.Set(p.x, p.y);
  d.angle = a;
  d.gravityScale = _useGravity ? 1.0f : 0.0f;
  d.userData.pointer = reinterpret_cast<uintptr_t>(this);
  b2World& w = B2(_world->backendWorld());
  _body = Handle(w.CreateBody(&d));
  // The body was just made from this pose, so the next step need not push it again.
  _syncedStamp = t.changeStamp();
  _releaseRotation = t.rotation();
  _releaseAngle = a;
  _releaseZ = p.z;

  // The shape as seen from the side: local points through the full 3D
  // transform, flattened onto the body's plane.
  const Matrix4x4& m = t.localToWorldMatrix();
  float c = std::cos(a), s = std::sin(a);
  // Turns a world offset back by the body's angle: at 90 degrees the offset (0, 1) becomes (1, 0).
  auto toBody = [&](Vector3 local) {
    Vector3 wp = m.MultiplyPoint3x4(local);
    float x = wp.x - p.x, y = wp.y - p.y;
    return Vector2{c * x + s * y, -s * x + c * y};
  };
  std::vector<FixtureHandle*> made;
  ShapeBuilder sb;
  sb.body = B2(_body);
  sb.def.density = 1;
  sb.def.friction = 0.6f;
  sb.def.filter.groupIndex = -1;  // limbs never collide with each other
  // ShapeBuilder::Add appends each handle to this list, so it must exist although nothing here
  // reads it.
  sb.out = &made;
  Vector3 ls = t.lossyScale();
  // A circle cannot be stretched unevenly, so the radius takes the largest axis scale: (1, 2, 1)
  // turns a radius of 0.1 into 0.2.
  float scale = std::max({std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)});
  if (shape == Shape::Box) {
    Vector2 pts[8];
    int n = 0;
    for (int i = 0; i < 8; ++i) {
      // The bits of i pick the side on x, y and z: i = 5 is +x, -y, +z. The hull of the eight
      // flattened corners is the box's silhouette.
      Vector3 corner = center + Vector3{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                                        (i & 4 ? 0.5f : -0.5f) * size.z};
      pts[n++] = toBody(corner);
    }
    sb.ConvexPolygon(pts, n);
  } else {
    // Distance from the centre to each cap's centre: height 0.5 and radius 0.1 give 0.15. A
    // capsule shorter than its diameter gets 0 and becomes a single circle.
    float half = std::max(0.0f, height * 0.5f - radius);
    Vector2 e0 = toBody(center + Vector3{0, half, 0}), e1 = toBody(center - Vector3{0, half, 0});
    float r = radius * scale;
    sb.Circle(e0, r);
    Vector2 along = e1 - e0;
    // Seen end on, both caps fall on the same spot; the second circle and the joining quad would
    // add nothing.
    if (along.magnitude() > b2_linearSlop) {
      sb.Circle(e1, r);
      Vector2 n = Vector2{-along.y, along.x}.normalized() * r;
      Vector2 quad[4] = {e0 + n, e0 - n, e1 - n, e1 + n};
      sb.ConvexPolygon(quad, 4);
    }
  }
  // Needs the fixtures in place, since the mass is spread according to their shape.
  ApplyMass();
  BuildHinge();
  // Children built before us hang from us now.
  _world->HangChildrenOf(*this);
}

// Reached from either end: from this limb's own Build, or from HangChildrenOf once the parent has
// a body. Whichever comes first with both bodies present makes the joint.
void RagdollLimb::BuildHinge() {
  if (_hinge || !_body || !parentLimb || parentLimb->_world != _world) return;
  parentLimb->EnsureBuilt();
  // Building the parent calls HangChildrenOf, which may already have hung this limb; without the
  // second look at _hinge it would get two joints.
  if (!parentLimb->_body || _hinge) return;
  Vector3 at = transform().TransformPoint(hinge);
  b2RevoluteJointDef d;
  // Initialize stores the present angle between the bodies as zero, so the limits count from the
  // pose at this moment.
  d.Initialize(B2(parentLimb->_body), B2(_body), b2Vec2(at.x, at.y));
  d.enableLimit = useLimits;
  // Swapped limits are put in order, because Box2D requires lower <= upper.
  d.lowerAngle = std::min(lowerAngle, upperAngle) * Mathf::Deg2Rad;
  d.upperAngle = std::max(lowerAngle, upperAngle) * Mathf::Deg2Rad;
  d.collideConnected = false;
  d.userData.pointer = reinterpret_cast<uintptr_t>(this);
  _hinge = Handle(B2(_world->backendWorld()).CreateJoint(&d));
}

// Limits may be tuned after the limb was built; the hinge follows them.
void RagdollLimb::ApplyLimits() {
  auto* h = static_cast<b2RevoluteJoint*>(B2(_hinge));
  float lo = std::min(lowerAngle, upperAngle) * Mathf::Deg2Rad, hi = std::max(lowerAngle, upperAngle) * Mathf::Deg2Rad;
  // Applied only on a difference, since changing a limit wakes both bodies and clears the joint's
  // limit impulses.
  if (h->IsLimitEnabled() != useLimits) h->EnableLimit(useLimits);
  if (h->GetLowerLimit() != lo || h->GetUpperLimit() != hi) h->SetLimits(lo, hi);
}

void RagdollLimb::Release() {
  if (!_world) return;
  b2World& w = B2(_world->backendWorld());
  if (_hinge) w.DestroyJoint(B2(_hinge));
  _hinge = nullptr;
  // Box2D destroys the joints still attached to the body and reports each to the world's listener,
  // which clears the children's _hinge.
  if (_body) w.DestroyBody(B2(_body));  // children's hinges say goodbye
  _body = nullptr;
  if (_registered) _world->Unregister(*this);
  _registered = false;
}

void RagdollLimb::PushFromTransform() {
  Transform& t = transform();
  Vector3 p = t.position();
  B2(_body)->SetTransform(b2Vec2(p.x, p.y), PlaneAngle(t.rotation()));
  _syncedStamp = t.changeStamp();
}

// Takes the current transform as the new zero for WriteBack and wakes the body, which could
// otherwise stay asleep in mid-air.
void RagdollLimb::Capture() {
  PushFromTransform();
  Transform& t = transform();
  _releaseRotation = t.rotation();
  _releaseAngle = B2(_body)->GetAngle();
  _releaseZ = t.position().z;
  B2(_body)->SetAwake(true);
}

void RagdollLimb::WriteBack() {
  if (!_body || _kinematic || !B2(_body)->IsAwake()) return;
  const b2Vec2& p = B2(_body)->GetPosition();
  // Only the turn since the release is applied, about world z and on top of the release rotation,
  // so a tilt out of the plane survives. From 0.5 to 2.07 radians is about 90 degrees.
  float turn = (B2(_body)->GetAngle() - _releaseAngle) * Mathf::Rad2Deg;
  Transform& t = transform();
  t.SetPositionAndRotation({p.x, p.y, _releaseZ}, Quaternion::AngleAxis(turn, {0, 0, 1}) * _releaseRotation);
  // Marks the write as the limb's own; otherwise a limb made kinematic again would be pushed for
  // it.
  _syncedStamp = t.changeStamp();
}

void RagdollLimb::ApplyMass() {
  if (_body && !_kinematic) SetBodyMass(B2(_body), std::max(_mass, kMinMass));
}

void RagdollLimb::ApplyType() {
  if (!_body) return;
  B2(_body)->SetType(_kinematic ? b2_kinematicBody : b2_dynamicBody);
  B2(_body)->SetLinearVelocity(b2Vec2_zero);
  B2(_body)->SetAngularVelocity(0);
  // SetType recomputes the mass from the fixtures' density, so the chosen mass has to be set
  // again.
  ApplyMass();
}

void RagdollLimb::SetKinematic(bool on) {
  // Without a body only the flag changes, and Build reads it later.
  EnsureBuilt();
  if (_kinematic == on) return;
  _kinematic = on;
  if (!_body) return;
  ApplyType();
  if (!on) Capture();  // let go from where the animation left it
}

void RagdollLimb::SetUseGravity(bool on) {
  EnsureBuilt();
  _useGravity = on;
  if (_body) B2(_body)->SetGravityScale(on ? 1.0f : 0.0f);
}

void RagdollLimb::SetMass(float m) {
  EnsureBuilt();
  _mass = std::max(m, kMinMass);
  ApplyMass();
}

Vector3 RagdollLimb::velocity() const {
  EnsureBuilt();
  if (!_body || _kinematic) return _pendingVelocity;
  b2Vec2 v = B2(_body)->GetLinearVelocity();
  return {v.x, v.y, 0};
}

// A held (kinematic) limb keeps the value but does not move by it.
void RagdollLimb::SetVelocity(Vector3 v) {
  EnsureBuilt();
  _pendingVelocity = {v.x, v.y, 0};
  if (_body && !_kinematic) {
    B2(_body)->SetLinearVelocity(b2Vec2(v.x, v.y));
    // SetLinearVelocity wakes a body only for a nonzero velocity; this covers zero as well.
    B2(_body)->SetAwake(true);
  }
}

Vector3 RagdollLimb::angularVelocity() const {
  EnsureBuilt();
  if (!_body || _kinematic) return {0, 0, _pendingAngular};
  return {0, 0, B2(_body)->GetAngularVelocity()};
}

void RagdollLimb::SetAngularVelocity(Vector3 w) {
  EnsureBuilt();
  _pendingAngular = w.z;
  if (_body && !_kinematic) B2(_body)->SetAngularVelocity(w.z);
}

}  // namespace qm
