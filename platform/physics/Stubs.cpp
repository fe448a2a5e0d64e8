// Placeholder bodies so that code against these headers links while the
// simulation is written.
#include <box2d/box2d.h>

#include "platform/core/SceneObject.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/RagdollLimb.h"
#include "platform/physics/RagdollWorld.h"

namespace qm {

// The position in the table is the layer's index, so "Player" gives 9 and the order must not
// change. The comparison is exact and case-sensitive; an unknown or empty name gives -1.
int Layers::LayerIndex(std::string_view name) {
  static const char* names[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
                                "Ground", "Player", "Diamond", "Hazard", "Ragdoll", "FinishLine"};
  for (int i = 0; i < int(std::size(names)); ++i)
    if (name == names[i] && !name.empty()) return i;
  return -1;
}
// The index is ignored: all layers get the same empty name.
std::string_view Layers::LayerName(int) { return ""; }
// The pair is not recorded, so GetIgnoreLayerCollision answers false even straight after a call
// that asked to ignore it.
void Layers::IgnoreLayerCollision(int, int, bool) {}
bool Layers::GetIgnoreLayerCollision(int, int) { return false; }
void Layers::ResetCollisionMatrix() {}
// Constant, so code that compares versions to notice matrix changes sees none.
uint32_t Layers::matrixVersion() { return 0; }

// Dereferences collider, which must therefore be set.
SceneObject& Collision2D::gameObject() const { return collider->gameObject(); }

Body2D::~Body2D() = default;
// This and the following setters only store the value; no Box2D body is told.
void Body2D::SetBodyType(BodyType t) { _type = t; }
void Body2D::SetMass(float m) { _mass = m; }
void Body2D::SetGravityScale(float s) { _gravityScale = s; }
void Body2D::SetLinearDrag(float d) { _linearDrag = d; }
void Body2D::SetAngularDrag(float d) { _angularDrag = d; }
void Body2D::SetConstraints(Constraints c) { _constraints = c; }
// Reads as zero whatever was passed to SetVelocity, which drops its argument.
Vector2 Body2D::velocity() const { return {}; }
void Body2D::SetVelocity(Vector2) {}
float Body2D::angularVelocity() const { return 0; }
void Body2D::SetAngularVelocity(float) {}
// Forces and torques are dropped, not saved up for a later step.
void Body2D::AddForce(Vector2) {}
void Body2D::AddForceAtPosition(Vector2, Vector2) {}
void Body2D::AddTorque(float) {}
// The origin, not the place of the object's transform; SetPosition and MovePosition do not change
// it.
Vector2 Body2D::position() const { return {}; }
float Body2D::rotation() const { return 0; }
void Body2D::SetPosition(Vector2) {}
void Body2D::SetRotation(float) {}
void Body2D::MovePosition(Vector2) {}
void Body2D::MoveRotation(float) {}
Vector2 Body2D::worldCenterOfMass() const { return {}; }
// Reports a sleeping body even after WakeUp.
bool Body2D::isAwake() const { return false; }
void Body2D::WakeUp() {}
// The hooks do not register with a world, so enabling a body has no effect on the simulation.
void Body2D::OnEnable() {}
void Body2D::OnDisable() {}
void Body2D::OnDestroy() {}

Collider2D::~Collider2D() = default;
// The collider setters store the value without calling MarkShapeDirty.
void Collider2D::SetIsTrigger(bool on) { _isTrigger = on; }
void Collider2D::SetOffset(Vector2 o) { _offset = o; }
void Collider2D::SetFriction(float f) { _friction = f; }
void Collider2D::SetBounciness(float b) { _bounciness = b; }
Body2D* Collider2D::attachedBody() const { return _attached; }
// A default-constructed box that does not depend on the size, offset or points of the collider.
Bounds2D Collider2D::bounds() const { return {}; }
bool Collider2D::OverlapPoint(Vector2) const { return false; }
void Collider2D::OnEnable() {}
void Collider2D::OnDisable() {}
void Collider2D::OnDestroy() {}
// Empty, so a call from a derived collider leaves no trace.
void Collider2D::MarkShapeDirty() {}
void BoxCollider2D::SetSize(Vector2 s) { _size = s; }
// Adds no fixture and does not raise the builder's skipped count either, so a caller cannot tell
// from that count that nothing was made.
void BoxCollider2D::AppendShapes(ShapeBuilder&) const {}
void CircleCollider2D::SetRadius(float r) { _radius = r; }
void CircleCollider2D::AppendShapes(ShapeBuilder&) const {}
// Takes the vector by value and moves it, so a caller passing a temporary pays for no copy.
void PolygonCollider2D::SetPoints(std::vector<Vector2> p) { _points = std::move(p); }
void PolygonCollider2D::AppendShapes(ShapeBuilder&) const {}
void EdgeCollider2D::SetPoints(std::vector<Vector2> p) { _points = std::move(p); }
void EdgeCollider2D::AppendShapes(ShapeBuilder&) const {}

DistanceJoint2D::~DistanceJoint2D() = default;
void DistanceJoint2D::SetAnchor(Vector2 a) { _anchor = a; }
// Returns the stored point; the auto-configure flags play no part in it.
Vector2 DistanceJoint2D::connectedAnchor() const { return _connectedAnchor; }
void DistanceJoint2D::SetConnectedAnchor(Vector2 p) { _connectedAnchor = p; }
float DistanceJoint2D::distance() const { return _distance; }
void DistanceJoint2D::SetDistance(float d) { _distance = d; }
void DistanceJoint2D::SetEnableCollision(bool on) { _enableCollision = on; }
void DistanceJoint2D::SetAutoConfigureDistance(bool on) { _autoDistance = on; }
void DistanceJoint2D::SetAutoConfigureConnectedAnchor(bool on) { _autoConnected = on; }
void DistanceJoint2D::SetMaxDistanceOnly(bool on) { _maxOnly = on; }
// Looked up on each call, unlike Collider2D::attachedBody, which returns a stored pointer.
Body2D* DistanceJoint2D::attachedBody() const { return GetComponent<Body2D>(); }
Vector2 DistanceJoint2D::worldAnchor() const { return {}; }
void DistanceJoint2D::OnEnable() {}
void DistanceJoint2D::OnDisable() {}
void DistanceJoint2D::OnDestroy() {}

// Holds a real Box2D world, so box2dWorld() has something to refer to. Objects created in it
// directly exist, but Step does not advance them.
struct PhysicsWorldImpl {
  b2World world{b2Vec2(0, -9.81f)};
};
PhysicsWorld2D::PhysicsWorld2D() : _impl(std::make_unique<PhysicsWorldImpl>()) {}
// Defined here, after PhysicsWorldImpl is complete, because the unique_ptr has to delete it.
PhysicsWorld2D::~PhysicsWorld2D() = default;
// Null when there is no current scene or the scene has no such system; it does not create one.
PhysicsWorld2D* PhysicsWorld2D::Current() {
  return Scene::Current() ? Scene::Current()->GetSystem<PhysicsWorld2D>() : nullptr;
}
// Finds the scene's world or adds one, so repeated calls for a scene give the same object.
PhysicsWorld2D& PhysicsWorld2D::For(Scene& s) {
  if (auto* w = s.GetSystem<PhysicsWorld2D>()) return *w;
  return s.AddSystem<PhysicsWorld2D>();
}
// The same value that the Box2D world is created with; SetGravity changes neither.
Vector2 PhysicsWorld2D::gravity() const { return {0, -9.81f}; }
void PhysicsWorld2D::SetGravity(Vector2) {}
// A miss for any ray, whatever its length or mask.
std::optional<RaycastHit2D> PhysicsWorld2D::Raycast(Vector2, Vector2, float, int32_t) { return std::nullopt; }
Collider2D* PhysicsWorld2D::OverlapPoint(Vector2, int32_t) { return nullptr; }
void PhysicsWorld2D::SyncTransforms() {}
void PhysicsWorld2D::Step(float) {}
void PhysicsWorld2D::OnPhysicsStep() {}
void PhysicsWorld2D::DebugGeometry(const LineSink&) const {}
size_t PhysicsWorld2D::bodyCount() const { return 0; }
size_t PhysicsWorld2D::colliderCount() const { return 0; }
b2World& PhysicsWorld2D::box2dWorld() { return _impl->world; }
// Null, so a caller has to check before attaching anything to it.
b2Body* PhysicsWorld2D::groundBody() { return nullptr; }
void PhysicsWorld2D::Register(Body2D&) {}
void PhysicsWorld2D::Unregister(Body2D&) {}
void PhysicsWorld2D::Register(Collider2D&) {}
void PhysicsWorld2D::Unregister(Collider2D&) {}
void PhysicsWorld2D::MarkDirty(Collider2D&) {}
void PhysicsWorld2D::MarkDirty(DistanceJoint2D&) {}
void PhysicsWorld2D::Forget(DistanceJoint2D&) {}
void PhysicsWorld2D::Flush() {}

// Goes through Current rather than For, so a query does not create a world; without one it is
// simply a miss.
std::optional<RaycastHit2D> Physics2D::Raycast(Vector2 o, Vector2 d, float dist, int32_t m) {
  auto* w = PhysicsWorld2D::Current();
  return w ? w->Raycast(o, d, dist, m) : std::nullopt;
}
Collider2D* Physics2D::OverlapPoint(Vector2 p, int32_t m) {
  auto* w = PhysicsWorld2D::Current();
  return w ? w->OverlapPoint(p, m) : nullptr;
}

struct RagdollWorldImpl {
  b2World world{b2Vec2(0, -9.81f)};
};
RagdollWorld::RagdollWorld() : _impl(std::make_unique<RagdollWorldImpl>()) {}
// Out of line for the same reason as the 2D world: the impl type must be complete where it is
// deleted.
RagdollWorld::~RagdollWorld() = default;
RagdollWorld* RagdollWorld::Current() { return Scene::Current() ? Scene::Current()->GetSystem<RagdollWorld>() : nullptr; }
RagdollWorld& RagdollWorld::For(Scene& s) {
  if (auto* w = s.GetSystem<RagdollWorld>()) return *w;
  return s.AddSystem<RagdollWorld>();
}
// Only the flag changes; registered limbs are neither built nor captured here.
void RagdollWorld::SetAutoSimulation(bool on) { _autoSimulation = on; }
Vector3 RagdollWorld::gravity() const { return {0, -9.81f, 0}; }
void RagdollWorld::SetGravity(Vector3) {}
// Leaves the Box2D world and the limb transforms as they are, for any dt.
void RagdollWorld::Step(float) {}
void RagdollWorld::OnPhysicsStep() {}
void RagdollWorld::DebugGeometry(const LineSink&) const {}
b2World& RagdollWorld::box2dWorld() { return _impl->world; }
void RagdollWorld::Register(RagdollLimb&) {}
void RagdollWorld::Unregister(RagdollLimb&) {}

RagdollLimb::~RagdollLimb() = default;
// The limb setters store their value and build no body, so they can be called before the limb is
// enabled.
void RagdollLimb::SetKinematic(bool on) { _kinematic = on; }
void RagdollLimb::SetUseGravity(bool on) { _useGravity = on; }
void RagdollLimb::SetMass(float m) { _mass = m; }
// Gives back the last value set, whereas angularVelocity reads as zero because its setter drops
// the argument.
Vector3 RagdollLimb::velocity() const { return _pendingVelocity; }
void RagdollLimb::SetVelocity(Vector3 v) { _pendingVelocity = v; }
Vector3 RagdollLimb::angularVelocity() const { return {}; }
void RagdollLimb::SetAngularVelocity(Vector3) {}
// Does not look up a world or register the limb, so OnDisable and OnDestroy have nothing to undo.
void RagdollLimb::OnEnable() {}
void RagdollLimb::OnDisable() {}
void RagdollLimb::OnDestroy() {}

}  // namespace qm
