/*
 * Holds the object's Body2D to a world point with a Box2D distance joint whose other end is the
 * world's ground body. Changes to the anchors or to collision mark the joint dirty for a rebuild
 * through the world, while length changes go straight to the live joint in ApplyLength. Build
 * releases the old joint first, and with the auto flags on it replaces the stored connected anchor
 * and distance.
 */
#include "platform/physics/DistanceJoint2D.h"

#include "platform/core/EngineLog.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace qm {

namespace {
// Box2D's shortest joint.
constexpr float kMinLength = b2_linearSlop;
}  // namespace

DistanceJoint2D::~DistanceJoint2D() {
  if (_registered && _world) _world->Unregister(*this);
}

void DistanceJoint2D::OnEnable() {
  _world = &PhysicsWorld2D::For(scene());
  _world->Register(*this);
}

void DistanceJoint2D::OnDisable() {
  if (_registered && _world) _world->Unregister(*this);
}

void DistanceJoint2D::OnDestroy() { OnDisable(); }

void DistanceJoint2D::MarkDirty() {
  if (_registered && _world) _world->MarkDirty(*this);
}

void DistanceJoint2D::Build() {
  Release();
  Body2D* b = GetComponent<Body2D>();
  if (!b || !B2(b->backendBody())) {
    // Build can run many times without a body; _warned limits the message to one per component.
    if (!_warned)
      EngineLog::Error(
          Str("DistanceJoint2D on '", gameObject().name, "' has no Body2D on its object: it holds nothing"));
    _warned = true;
    return;
  }
  b->SyncIfMoved();
  b2Body* body = B2(b->backendBody());
  b2Vec2 worldAnchor = body->GetWorldPoint(ToB2(_anchor));
  // The order matters, as the distance is measured to the connected anchor just chosen. With both
  // flags on it comes out as 0 and is raised to kMinLength; with only the distance automatic, a
  // world anchor at (3, 4) and a connected anchor at (0, 0) give 5.
  if (_autoConnected) _connectedAnchor = FromB2(worldAnchor);
  if (_autoDistance) _distance = (FromB2(worldAnchor) - _connectedAnchor).magnitude();
  _distance = std::max(_distance, kMinLength);

  b2DistanceJointDef d;
  d.bodyA = B2(_world->groundBody());  // at the origin: its local point is the world point
  d.bodyB = body;
  d.localAnchorA = ToB2(_connectedAnchor);
  d.localAnchorB = ToB2(_anchor);
  d.length = _distance;
  // Equal bounds make the joint rigid. A lower minimum lets the body come closer freely, as zero
  // stiffness means no spring acts between the bounds.
  d.minLength = _maxOnly ? kMinLength : _distance;
  d.maxLength = _distance;
  d.stiffness = 0;
  d.damping = 0;
  d.collideConnected = _enableCollision;
  d.userData.pointer = reinterpret_cast<uintptr_t>(this);
  _joint = Handle(B2(_world->backendWorld()).CreateJoint(&d));
  _body = b;
  body->SetAwake(true);
}

void DistanceJoint2D::Release() {
  if (_joint && _world) B2(_world->backendWorld()).DestroyJoint(B2(_joint));
  _joint = nullptr;
  _body = nullptr;
}

void DistanceJoint2D::ApplyLength() {
  if (!_joint) return;
  auto* j = static_cast<b2DistanceJoint*>(B2(_joint));
  float d = _distance;
  float lo = _maxOnly ? kMinLength : d;
  // Setting the same distance every step ends here and doesn't keep the body awake.
  if (j->GetLength() == d && j->GetMaxLength() == d && j->GetMinLength() == std::max(lo, kMinLength)) return;
  // Box2D keeps min <= max at every call: move the bound on the far side first.
  if (d < j->GetMaxLength()) {
    j->SetMinLength(lo);
    j->SetMaxLength(d);
  } else {
    j->SetMaxLength(d);
    j->SetMinLength(lo);
  }
  j->SetLength(d);
  // Body B is the held body; asleep, it wouldn't follow the new length.
  B2(_joint)->GetBodyB()->SetAwake(true);
}

void DistanceJoint2D::SetAnchor(Vector2 a) {
  _anchor = a;
  if (_joint || _registered) MarkDirty();
}

Vector2 DistanceJoint2D::connectedAnchor() const { return _connectedAnchor; }

void DistanceJoint2D::SetConnectedAnchor(Vector2 worldPoint) {
  _connectedAnchor = worldPoint;
  if (_joint || _registered) MarkDirty();
}

float DistanceJoint2D::distance() const { return _distance; }

void DistanceJoint2D::SetDistance(float d) {
  _distance = std::max(d, kMinLength);
  ApplyLength();
}

void DistanceJoint2D::SetEnableCollision(bool on) {
  if (_enableCollision == on) return;
  _enableCollision = on;
  if (_joint) MarkDirty();
}

void DistanceJoint2D::SetAutoConfigureDistance(bool on) { _autoDistance = on; }

void DistanceJoint2D::SetAutoConfigureConnectedAnchor(bool on) { _autoConnected = on; }

void DistanceJoint2D::SetMaxDistanceOnly(bool on) {
  if (_maxOnly == on) return;
  _maxOnly = on;
  ApplyLength();
}

Body2D* DistanceJoint2D::attachedBody() const { return GetComponent<Body2D>(); }

Vector2 DistanceJoint2D::worldAnchor() const {
  // Without a Box2D body the transform answers instead, so the anchor can be asked for before the
  // body is made.
  if (Body2D* b = GetComponent<Body2D>(); b && B2(b->backendBody())) {
    b->SyncIfMoved();
    return FromB2(B2(b->backendBody())->GetWorldPoint(ToB2(_anchor)));
  }
  Vector3 p = const_cast<DistanceJoint2D*>(this)->transform().TransformPoint({_anchor.x, _anchor.y, 0});
  return {p.x, p.y};
}

}  // namespace qm
