#pragma once
// A 2D rigid body on a scene object. Colliders on the object and its
// descendants (down to the next body) make up its shape.
//
// The body follows its transform both ways: a transform moved by code is
// pushed to the simulation before the next step or query (a teleport), and a
// simulated body writes its position and its rotation about z back to the
// transform after every step (z of the position is left alone).

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/BackendHandles.h"

namespace qm {

class PhysicsWorld2D;
class Collider2D;

class Body2D : public Component {
 public:
  enum class BodyType { Dynamic, Kinematic, Static };
  // Flags; combine with |.
  enum class Constraints : uint8_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
  };

  Body2D() = default;
  explicit Body2D(BodyType type) : _type(type) {}
  ~Body2D() override;

  BodyType bodyType() const { return _type; }
  void SetBodyType(BodyType t);

  // Mass in mass units; the shape's inertia is scaled to match.
  float mass() const { return _mass; }
  void SetMass(float m);
  float gravityScale() const { return _gravityScale; }
  void SetGravityScale(float s);
  float linearDrag() const { return _linearDrag; }
  void SetLinearDrag(float d);
  float angularDrag() const { return _angularDrag; }
  void SetAngularDrag(float d);

  // Frozen axes are held by real constraints in the solver.
  Constraints constraints() const { return _constraints; }
  void SetConstraints(Constraints c);

  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  // Degrees per second, positive counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  // Continuous force and torque: they act during the next physics step only.
  void AddForce(Vector2 force);
  void AddForceAtPosition(Vector2 force, Vector2 worldPoint);
  void AddTorque(float torque);

  // The body's world position and rotation (degrees about z).
  Vector2 position() const;
  float rotation() const;
  // Teleports (transform follows at once).
  void SetPosition(Vector2 p);
  void SetRotation(float degrees);
  // Kinematic bodies travel to the target during the next step (pushing what
  // they meet); other bodies are placed there.
  void MovePosition(Vector2 p);
  void MoveRotation(float degrees);

  Vector2 worldCenterOfMass() const;
  bool isAwake() const;
  void WakeUp();
  // Forgets every contact the body has, as a body just made has none: after
  // a teleport that must start the same way every time (what a contact
  // carried from before would change the next steps).
  void DropContacts();

  // --- internal ---
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  BodyHandle* backendBody() const { return _body; }

 private:
  friend class PhysicsWorld2D;
  friend struct PhysicsWorldImpl;
  friend class Collider2D;
  friend class DistanceJoint2D;
  void Create();
  void Release();
  void PushFromTransform();
  void SyncIfMoved() const;
  void WriteBack();
  void ApplyMass();
  void RebuildConstraintJoints();
  void DropConstraintJoints();

  PhysicsWorld2D* _world = nullptr;
  BodyHandle* _body = nullptr;
  JointHandle* _freezeJoint = nullptr;
  BodyType _type = BodyType::Dynamic;
  Constraints _constraints = Constraints::None;
  float _mass = 1;
  float _gravityScale = 1;
  float _linearDrag = 0;
  float _angularDrag = 0.05f;
  uint64_t _syncedStamp = 0;
  uint64_t _writtenStamp = 0;  // the stamp our own write-back left
  float _writtenAngle = 0;     // radians, as last exchanged with the transform
  bool _massDirty = true;
  bool _hasMoveTarget = false;
  Vector2 _moveTarget;
  bool _hasMoveRotation = false;
  float _moveRotation = 0;
  Vector2 _savedVelocity;
  float _savedAngularVelocity = 0;
  int _index = -1;  // in the world's body list
};

constexpr Body2D::Constraints operator|(Body2D::Constraints a, Body2D::Constraints b) {
  return static_cast<Body2D::Constraints>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr Body2D::Constraints operator&(Body2D::Constraints a, Body2D::Constraints b) {
  return static_cast<Body2D::Constraints>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool HasFlag(Body2D::Constraints set, Body2D::Constraints flag) {
  return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) == static_cast<uint8_t>(flag) &&
         static_cast<uint8_t>(flag) != 0;
}

}  // namespace qm
