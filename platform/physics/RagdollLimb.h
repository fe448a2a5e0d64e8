#pragma once
// One limb of the ragdoll: the 3D rigid-body surface the game drives (kinematic,
// gravity, velocity as a 3D vector with z = 0) over a body in the RagdollWorld.
//
// While kinematic (or while the world's simulation is off) the limb follows
// its transform, which the animation poses. While simulated it drives the
// transform: position x, y and a turn about z from the pose it had when it
// was let go.
//
// Shape, in the limb's local space: a box (size) or a capsule (radius and
// height along local y), both around `center`. A limb with a parent limb hangs
// from it by a hinge at `hinge` (local), whose angle stays within
// [lowerAngle, upperAngle] degrees of the angle the pair had when joined.
// The shape and hinge place are read when the limb is first used (or at the
// first physics step after it became live); the limits may change at any time.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/BackendHandles.h"

namespace qm {

class RagdollWorld;

class RagdollLimb : public Component {
 public:
  enum class Shape { Box, Capsule };

  ~RagdollLimb() override;

  // --- set when the scene is built; read when the limb is first used ---
  Shape shape = Shape::Capsule;
  Vector3 center;
  Vector3 size{0.2f, 0.5f, 0.2f};  // box
  float radius = 0.1f;             // capsule
  float height = 0.5f;             // capsule, end to end
  RagdollLimb* parentLimb = nullptr;
  Vector3 hinge;  // local to this limb
  bool useLimits = true;
  float lowerAngle = -45;
  float upperAngle = 45;

  bool isKinematic() const { return _kinematic; }
  void SetKinematic(bool on);
  bool useGravity() const { return _useGravity; }
  void SetUseGravity(bool on);
  float mass() const { return _mass; }
  void SetMass(float m);
  // z is always 0.
  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  // Radians per second; only z is used.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);

  // --- internal ---
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class RagdollWorld;
  friend struct RagdollWorldImpl;
  void EnsureBuilt() const;
  void Build();
  void BuildHinge();
  void ApplyLimits();
  void Release();
  void Capture();
  void PushFromTransform();
  void WriteBack();
  void ApplyMass();
  void ApplyType();

  RagdollWorld* _world = nullptr;
  BodyHandle* _body = nullptr;
  JointHandle* _hinge = nullptr;
  bool _kinematic = true;
  bool _useGravity = true;
  float _mass = 1;
  Vector3 _pendingVelocity;
  float _pendingAngular = 0;
  // The pose when the limb was let go; the written rotation turns it about z.
  Quaternion _releaseRotation;
  float _releaseAngle = 0;
  float _releaseZ = 0;
  uint64_t _syncedStamp = 0;
  int _depth = 0;
  bool _registered = false;
};

}  // namespace qm
