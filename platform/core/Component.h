#pragma once
// Base of every behaviour placed on a scene object.
//
// Lifecycle: Awake the first time the object becomes live; OnEnable and
// OnDisable each time the component becomes or stops being active and enabled;
// Start once, before its first Update or FixedUpdate; OnDestroy when destroyed.
// Per-frame and per-step calls go in the order each class declares through
// executionOrder() (ties in creation order).
//
// Exceptions: a component's own code ends alike wherever it runs. What
// escapes a lifecycle call (Awake ... Update ... OnDestroy) or a step of an
// engine routine started with StartRoutine goes out of the frame: it is
// logged with the object's name and the game stops with it, so no routine
// (a claim that credits, then unlocks) can die halfway while the game goes
// on. Only the stepped scheduler's routines differ: a failing step is logged
// and ends that routine alone, as the scheduler's rules say.

#include <cstdint>
#include <string>

#include "platform/core/Routine.h"

namespace qm {

class SceneObject;
class Transform;
class Scene;
class Collision2D;
class Collider2D;

using RoutineId = uint32_t;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D&) {}

  // Lower numbers run first; see the game's execution-order table.
  virtual int executionOrder() const { return 0; }

  SceneObject& gameObject() const { return *_object; }
  Transform& transform() const;
  Scene& scene() const;
  const std::string& name() const;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool on);
  // Enabled and on a live object, with OnEnable delivered.
  bool isActiveAndEnabled() const { return _activeAndEnabled; }

  // Starts an engine routine owned by this component: its first step runs
  // inside this call; it stops when this component's object stops being live.
  RoutineId StartRoutine(Routine r);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

 protected:
  // For references the scene builder always wires: checked once where the
  // component starts, so that its calls need no guard. Throws
  // std::logic_error naming the component, its object and the reference.
  void Require(const void* reference, const char* name) const;

 private:
  friend class Scene;
  friend class SceneObject;
  SceneObject* _object = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _activeAndEnabled = false;
  bool _destroyed = false;
  int _order = 0;
  uint64_t _seq = 0;
  int64_t _activeIndex = -1;
  int _routineCount = 0;
};

}  // namespace qm
