#pragma once
// Holds a point of the body on its object at a distance from a world point
// (there is no connected body). Rigid at its distance unless maxDistanceOnly,
// which lets it go slack like a rope. Setting the distance every step shortens
// or lengthens it. Destroying the component removes the joint, also inside a
// contact callback.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/BackendHandles.h"

namespace qm {

class PhysicsWorld2D;
class Body2D;

class DistanceJoint2D : public Component {
 public:
  ~DistanceJoint2D() override;

  // Where the joint holds the body, in the body's local space.
  Vector2 anchor() const { return _anchor; }
  void SetAnchor(Vector2 a);
  // The world point the body is held to.
  Vector2 connectedAnchor() const;
  void SetConnectedAnchor(Vector2 worldPoint);

  float distance() const;
  void SetDistance(float d);

  // Whether the body still collides with what it is connected to.
  bool enableCollision() const { return _enableCollision; }
  void SetEnableCollision(bool on);
  // When the joint is made: distance = the current anchor-to-anchor length.
  bool autoConfigureDistance() const { return _autoDistance; }
  void SetAutoConfigureDistance(bool on);
  // When the joint is made: connected anchor = the anchor's world position.
  bool autoConfigureConnectedAnchor() const { return _autoConnected; }
  void SetAutoConfigureConnectedAnchor(bool on);
  // Only the maximum distance is enforced (a slack rope).
  bool maxDistanceOnly() const { return _maxOnly; }
  void SetMaxDistanceOnly(bool on);

  // The body the joint acts on (the Body2D on this object), or null.
  Body2D* attachedBody() const;
  // The anchor in world space.
  Vector2 worldAnchor() const;
  bool isBuilt() const { return _joint != nullptr; }

  // --- internal ---
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld2D;
  friend struct PhysicsWorldImpl;
  void Build();
  void Release();
  void MarkDirty();
  void ApplyLength();

  PhysicsWorld2D* _world = nullptr;
  JointHandle* _joint = nullptr;
  Body2D* _body = nullptr;
  Vector2 _anchor;
  Vector2 _connectedAnchor;
  float _distance = 1;
  bool _enableCollision = false;
  bool _autoDistance = true;
  bool _autoConnected = true;
  bool _maxOnly = false;
  bool _registered = false;
  bool _inDirtyList = false;
  bool _warned = false;
};

}  // namespace qm
