#pragma once
// Base of the 2D colliders. A collider's shape is given in its object's local
// space (offset and size are scaled, rotated and placed by the transform) and
// it is on its object's layer. It takes part in the simulation only while it
// is enabled and its object is live.
//
// It belongs to the nearest Body2D on its object or an ancestor; without one
// it is static and follows its transform (moving the transform moves it).

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/BackendHandles.h"

namespace qm {

class PhysicsWorld2D;
class Body2D;
struct ShapeBuilder;  // internal

// An axis-aligned box in world space.
struct Bounds2D {
  Vector2 min, max;
  Vector2 center() const { return (min + max) * 0.5f; }
  Vector2 size() const { return max - min; }
};

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  bool isTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool on);
  Vector2 offset() const { return _offset; }
  void SetOffset(Vector2 o);
  float friction() const { return _friction; }
  void SetFriction(float f);
  float bounciness() const { return _bounciness; }
  void SetBounciness(float b);

  // The body this collider belongs to, or null for a static collider.
  Body2D* attachedBody() const;
  // World bounds of the built shape (empty at the object's position if none).
  Bounds2D bounds() const;
  bool OverlapPoint(Vector2 worldPoint) const;

  // --- internal ---
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  virtual void AppendShapes(ShapeBuilder& b) const = 0;
  const std::vector<FixtureHandle*>& fixtures() const { return _fixtures; }

 protected:
  // Shape parameters changed: rebuild before the next step or query.
  void MarkShapeDirty();

 private:
  friend class PhysicsWorld2D;
  friend struct PhysicsWorldImpl;
  friend class Body2D;

  PhysicsWorld2D* _world = nullptr;
  Body2D* _attached = nullptr;     // resolved owner
  BodyHandle* _ownBody = nullptr;  // our own static body when there is no Body2D
  std::vector<FixtureHandle*> _fixtures;
  bool _isTrigger = false;
  Vector2 _offset;
  float _friction = 0.4f;
  float _bounciness = 0;
  bool _registered = false;
  bool _dirty = false;
  bool _inDirtyList = false;
  bool _warnedEmpty = false;
  int _layer = 0;
  uint64_t _syncedStamp = 0;
  float _shape[6] = {1, 0, 0, 1, 0, 0};  // collider local -> body local, as built
  int _index = -1;                       // in the world's collider list
};

}  // namespace qm
