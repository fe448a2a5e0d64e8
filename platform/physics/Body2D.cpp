/*
 * Ties a Box2D body to a scene object's transform. Type, mass, gravity scale, drag and constraints
 * are stored here first and forwarded only while a body exists, so they can be set early and
 * Create starts from them. Change stamps tell which side is newer: a transform whose stamp differs
 * from _syncedStamp was moved by code and is pushed to Box2D, while WriteBack records the stamp
 * its own write left so it isn't taken for such a move. Disabling only switches the Box2D body
 * off; Release destroys it.
 */
#include "platform/physics/Body2D.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace qm {

namespace {
b2BodyType ToB2(Body2D::BodyType t) {
  switch (t) {
    case Body2D::BodyType::Dynamic: return b2_dynamicBody;
    case Body2D::BodyType::Kinematic: return b2_kinematicBody;
    case Body2D::BodyType::Static: return b2_staticBody;
  }
  return b2_dynamicBody;
}
// Floor that keeps zero and negative masses away from SetBodyMass: SetMass(0) stores 0.0001.
constexpr float kMinMass = 1e-4f;
}  // namespace

Body2D::~Body2D() { Release(); }

void Body2D::OnEnable() {
  if (!_body) {
    Create();
    return;
  }
  B2(_body)->SetEnabled(true);
  // The transform may have moved while the body was off, so the body catches up here.
  SyncIfMoved();
}

void Body2D::OnDisable() {
  if (_body) B2(_body)->SetEnabled(false);
}

void Body2D::OnDestroy() { Release(); }

void Body2D::Create() {
  _world = &PhysicsWorld2D::For(scene());
  Transform& t = transform();
  Vector3 p = t.position();
  float a = PlaneAngle(t.rotation());
  b2BodyDef d;
  d.type = ToB2(_type);
  d.position.Set(p.x, p.y);
  d.angle = a;
  d.gravityScale = _gravityScale;
  d.linearDamping = _linearDrag;
  d.angularDamping = _angularDrag;
  // This is the raw address of the component, which must therefore stay where it is for as long as
  // the Box2D body lives.
  d.userData.pointer = reinterpret_cast<uintptr_t>(this);
  _body = Handle(B2(_world->backendWorld()).CreateBody(&d));
  // Stamp and angle are noted along with the pose just used, so the next SyncIfMoved finds nothing
  // to push.
  _syncedStamp = t.changeStamp();
  _writtenAngle = a;
  _world->Register(*this);
  _massDirty = true;
  RebuildConstraintJoints();
  // Colliders below that were built before this body existed were static
  // until now: they move onto this body.
  std::vector<Collider2D*> below;
  gameObject().GetComponentsInChildren(below);
  for (Collider2D* c : below)
    if (c->_registered && c->_attached != this) _world->MarkDirty(*c);
}

// Runs from both OnDestroy and the destructor; the second call finds _body null and returns. The
// freeze joint goes first, because DestroyBody also destroys attached joints and would leave
// _freezeJoint dangling. _body is cleared before DestroyBody, so anything called back during the
// destruction sees a component without a body.
void Body2D::Release() {
  if (!_body || !_world) return;
  DropConstraintJoints();
  b2Body* b = B2(_body);
  _world->Unregister(*this);
  _body = nullptr;
  // Box2D says goodbye to the fixtures and joints on it; their components
  // hear of it through the world.
  B2(_world->backendWorld()).DestroyBody(b);
}

void Body2D::SyncIfMoved() const {
  if (_body && transform().changeStamp() != _syncedStamp) const_cast<Body2D*>(this)->PushFromTransform();
}

void Body2D::PushFromTransform() {
  Transform& t = transform();
  Vector3 p = t.position();
  float a = PlaneAngle(t.rotation());
  B2(_body)->SetTransform(b2Vec2(p.x, p.y), a);
  // SetTransform doesn't wake a body, so a sleeping one would hang at its new place until
  // something touched it.
  if (_type != BodyType::Static) B2(_body)->SetAwake(true);
  _writtenAngle = a;
  _syncedStamp = t.changeStamp();
  // The freeze joint is anchored where the body stood when it was built and would drag a
  // teleported body back. The axes are tested one by one because HasFlag wants all bits of its
  // flag: with only X frozen, 1 & 3 gives 1, not 3, so a test for FreezePosition would miss it.
  if (HasFlag(_constraints, Constraints::FreezePositionX) || HasFlag(_constraints, Constraints::FreezePositionY))
    RebuildConstraintJoints();
}

void Body2D::WriteBack() {
  if (!_body || _type == BodyType::Static || !B2(_body)->IsEnabled() || !B2(_body)->IsAwake()) return;
  const b2Vec2& p = B2(_body)->GetPosition();
  float a = B2(_body)->GetAngle();
  Transform& t = transform();
  Vector3 cur = t.position();
  Quaternion q = t.rotation();
  Quaternion nq;
  // With x and y near zero the rotation is purely about z and can be rebuilt from the angle, which
  // lets no rounding error pile up. A tilted rotation gets only the change since the last
  // exchange: from 0.5 to 0.6 radians it is turned by 0.1, and its tilt survives.
  if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f)
    nq = Quaternion::AngleAxis(a * Mathf::Rad2Deg, {0, 0, 1});
  else  // tilted out of the plane (a mirrored figure): turn it about world z
    nq = Quaternion::AngleAxis((a - _writtenAngle) * Mathf::Rad2Deg, {0, 0, 1}) * q;
  t.SetPositionAndRotation({p.x, p.y, cur.z}, nq);
  _writtenAngle = a;
  _syncedStamp = _writtenStamp = t.changeStamp();
}

// Clears the dirty flag even when the body isn't dynamic and no mass is set; SetBodyType calls
// this again after a change of type.
void Body2D::ApplyMass() {
  if (!_body) return;
  _massDirty = false;
  if (_type == BodyType::Dynamic) SetBodyMass(B2(_body), std::max(_mass, kMinMass));
}

void Body2D::DropConstraintJoints() {
  if (_freezeJoint && _world) B2(_world->backendWorld()).DestroyJoint(B2(_freezeJoint));
  _freezeJoint = nullptr;
}

// Box2D has no axis locks: a frozen axis is a joint to the world's ground.
// Both axes: a pin; one axis: a wheel joint sliding freely along the other.
void Body2D::RebuildConstraintJoints() {
  // Starting from nothing keeps joints from stacking up and anchors the new one at the body's
  // present position.
  DropConstraintJoints();
  if (!_body) return;
  bool dynamic = _type == BodyType::Dynamic;
  bool fixedRotation = dynamic && HasFlag(_constraints, Constraints::FreezeRotation);
  // Touched only on a real change, since each switch costs the mass data, which ApplyMass then has
  // to restore.
  if (B2(_body)->IsFixedRotation() != fixedRotation) {
    B2(_body)->SetFixedRotation(fixedRotation);  // resets the mass data
    ApplyMass();
  }
  // Position flags lie idle on static and kinematic bodies and take hold when SetBodyType makes
  // the body dynamic.
  if (!dynamic) return;
  bool fx = HasFlag(_constraints, Constraints::FreezePositionX);
  bool fy = HasFlag(_constraints, Constraints::FreezePositionY);
  if (!fx && !fy) return;
  b2World& w = B2(_world->backendWorld());
  b2Body* ground = B2(_world->groundBody());
  b2Vec2 at = B2(_body)->GetPosition();
  // The pin stops travel but not spin; only FreezeRotation, handled above, stops that.
  if (fx && fy) {
    b2RevoluteJointDef d;
    d.Initialize(ground, B2(_body), at);
    _freezeJoint = Handle(w.CreateJoint(&d));
  } else {
    b2WheelJointDef d;
    // The axis given is the free one: freezing X passes (0, 1), so the body slides along y. It is
    // fixed to the ground body and stays aligned with the world while the body turns. Zero
    // stiffness leaves no spring along it.
    d.Initialize(ground, B2(_body), at, fx ? b2Vec2(0, 1) : b2Vec2(1, 0));
    d.enableMotor = false;
    d.stiffness = 0;
    d.damping = 0;
    _freezeJoint = Handle(w.CreateJoint(&d));
  }
  // Speed left on a frozen axis would have to be absorbed by the new joint, so it is removed here.
  b2Vec2 v = B2(_body)->GetLinearVelocity();
  if (fx) v.x = 0;
  if (fy) v.y = 0;
  B2(_body)->SetLinearVelocity(v);
}

void Body2D::SetBodyType(BodyType t) {
  if (_type == t) return;
  _type = t;
  if (!_body) return;
  SyncIfMoved();
  B2(_body)->SetType(ToB2(t));
  // SetType makes Box2D recompute the mass from the fixtures, so the wanted mass is set again. The
  // joints come after, as they exist only for dynamic bodies.
  ApplyMass();
  RebuildConstraintJoints();
}

void Body2D::SetMass(float m) {
  _mass = std::max(m, kMinMass);
  if (_body) ApplyMass();
}

void Body2D::SetGravityScale(float s) {
  _gravityScale = s;
  if (_body) {
    B2(_body)->SetGravityScale(s);
    // A sleeping body isn't integrated and would ignore the new gravity scale.
    B2(_body)->SetAwake(true);
  }
}

void Body2D::SetLinearDrag(float d) {
  _linearDrag = d;
  if (_body) B2(_body)->SetLinearDamping(d);
}

void Body2D::SetAngularDrag(float d) {
  _angularDrag = d;
  if (_body) B2(_body)->SetAngularDamping(d);
}

void Body2D::SetConstraints(Constraints c) {
  _constraints = c;
  if (!_body) return;
  // A pending move has to reach the body first, or the joints would be built at the old place.
  SyncIfMoved();
  RebuildConstraintJoints();
}

Vector2 Body2D::velocity() const { return _body ? FromB2(B2(_body)->GetLinearVelocity()) : Vector2{}; }

void Body2D::SetVelocity(Vector2 v) {
  if (!_body) return;
  // The flags bind only dynamic bodies: with X frozen, (3, 4) becomes (0, 4) there but stays (3,
  // 4) on a kinematic body.
  if (HasFlag(_constraints, Constraints::FreezePositionX) && _type == BodyType::Dynamic) v.x = 0;
  if (HasFlag(_constraints, Constraints::FreezePositionY) && _type == BodyType::Dynamic) v.y = 0;
  B2(_body)->SetLinearVelocity(ToB2(v));
}

float Body2D::angularVelocity() const { return _body ? B2(_body)->GetAngularVelocity() * Mathf::Rad2Deg : 0.0f; }

void Body2D::SetAngularVelocity(float degreesPerSecond) {
  // Box2D would still turn a fixed-rotation body given a spin directly.
  if (_body && !B2(_body)->IsFixedRotation()) B2(_body)->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

void Body2D::AddForce(Vector2 force) {
  if (_body && _type == BodyType::Dynamic) B2(_body)->ApplyForceToCenter(ToB2(force), true);
}

void Body2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint) {
  if (!_body || _type != BodyType::Dynamic) return;
  // The torque depends on the arm from the centre of mass to worldPoint, so the pose must be
  // current. AddForce acts at the centre and needs no sync.
  SyncIfMoved();
  B2(_body)->ApplyForce(ToB2(force), ToB2(worldPoint), true);
}

void Body2D::AddTorque(float torque) {
  if (_body && _type == BodyType::Dynamic) B2(_body)->ApplyTorque(torque, true);
}

Vector2 Body2D::position() const {
  if (!_body) {
    Vector3 p = transform().position();
    return {p.x, p.y};
  }
  SyncIfMoved();
  return FromB2(B2(_body)->GetPosition());
}

float Body2D::rotation() const {
  if (!_body) return PlaneAngle(transform().rotation()) * Mathf::Rad2Deg;
  SyncIfMoved();
  return B2(_body)->GetAngle() * Mathf::Rad2Deg;
}

void Body2D::SetPosition(Vector2 p) {
  Transform& t = transform();
  Vector3 cur = t.position();
  t.SetPosition({p.x, p.y, cur.z});
  if (_body) PushFromTransform();
}

void Body2D::SetRotation(float degrees) {
  Transform& t = transform();
  Quaternion q = t.rotation();
  // A tilted rotation is turned by the difference only: asked for 90 degrees with a plane angle of
  // 30, it turns by 60 about world z.
  if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f)
    t.SetRotation(Quaternion::AngleAxis(degrees, {0, 0, 1}));
  else
    t.SetRotation(Quaternion::AngleAxis(degrees - PlaneAngle(q) * Mathf::Rad2Deg, {0, 0, 1}) * q);
  if (_body) PushFromTransform();
}

void Body2D::MovePosition(Vector2 p) {
  if (_type != BodyType::Kinematic || !_body) {
    SetPosition(p);
    return;
  }
  // Only the target is stored; a further call before it is used overwrites it.
  _hasMoveTarget = true;
  _moveTarget = p;
}

void Body2D::MoveRotation(float degrees) {
  if (_type != BodyType::Kinematic || !_body) {
    SetRotation(degrees);
    return;
  }
  _hasMoveRotation = true;
  _moveRotation = degrees;
}

Vector2 Body2D::worldCenterOfMass() const {
  if (!_body) return position();
  SyncIfMoved();
  return FromB2(B2(_body)->GetWorldCenter());
}

bool Body2D::isAwake() const { return _body && B2(_body)->IsAwake(); }

void Body2D::WakeUp() {
  if (_body) B2(_body)->SetAwake(true);
}

void Body2D::DropContacts() {
  if (!_body) return;
  b2Body* b = B2(_body);
  // A disabled body has no contacts to drop, and the toggle below would wrongly leave it enabled.
  if (!b->IsEnabled()) return;
  b->SetEnabled(false);  // destroys its contacts and broad-phase proxies
  b->SetEnabled(true);
}

}  // namespace qm
