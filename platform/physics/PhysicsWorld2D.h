#pragma once
// The 2D physics world of a scene (Box2D behind it). Add it once when
// building the scene, before any body or collider:
//
//   auto& physics = PhysicsWorld2D::For(scene);   // or scene.AddSystem<PhysicsWorld2D>()
//
// Each fixed step (after FixedUpdate and the scheduler's pass) it pushes moved
// transforms to the simulation, steps it by the scene's fixed step length, writes the
// simulated bodies back to their transforms, and then delivers the contacts
// that began during the step: OnCollisionEnter2D and OnTriggerEnter2D, to the
// enabled components of both objects (and of a collider's body object when
// that is another object). Handlers may create or destroy bodies, colliders,
// joints and objects.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/physics/BackendHandles.h"
#include "platform/physics/RaycastHit2D.h"

namespace qm {

class Body2D;
class Collider2D;
class DistanceJoint2D;
struct PhysicsWorldImpl;

class PhysicsWorld2D : public SceneSystem {
 public:
  PhysicsWorld2D();
  ~PhysicsWorld2D() override;

  // The world of the current scene, or null.
  // The scene's world, added if it has none yet.
  static PhysicsWorld2D& For(Scene& scene);

  Vector2 gravity() const;
  void SetGravity(Vector2 g);
  // Ray casts report colliders marked as triggers too (on by default).
  bool queriesHitTriggers = true;
  // A ray that starts inside a collider hits it at its origin (on by default).
  bool queriesStartInColliders = true;
  // Bodies at rest fall asleep and cost nothing until touched (on by default).
  bool allowSleeping() const;
  void SetAllowSleeping(bool on);
  int velocityIterations = 8;
  int positionIterations = 3;

  // The nearest collider on a layer in `layerMask` along the ray, or none.
  // `distance` = Mathf::Infinity reaches across the whole course.
  std::optional<RaycastHit2D> Raycast(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                                      int32_t layerMask = ~(1 << 2));
  // The first collider on a masked layer that contains the point, or null.
  Collider2D* OverlapPoint(Vector2 point, int32_t layerMask = ~(1 << 2));
  // The first solid collider on a masked layer that overlaps a box of `size`
  // centred at `centre` and turned by `degrees`, or null. `ignore`'s own
  // colliders never count.
  Collider2D* OverlapBox(Vector2 centre, Vector2 size, float degrees, int32_t layerMask,
                         const Body2D* ignore = nullptr);

  // Pushes transforms moved since the last step to the simulation now
  // (queries and body accessors do this themselves).
  void SyncTransforms();

  // One step of the given length: what OnPhysicsStep does with the fixed step.
  void Step(float dt);
  void OnPhysicsStep() override;

  // Debug overlay geometry in world space: colliders, joints and the ray
  // casts of the latest step (green when they hit, red when they missed).
  using LineSink = std::function<void(Vector2 a, Vector2 b, Color colour)>;
  void DebugGeometry(const LineSink& line) const;

  // Counters for tests and the benchmark.
  size_t bodyCount() const;
  size_t colliderCount() const;
  int stepCount() const { return _steps; }

  // --- internal (bodies, colliders, joints register themselves) ---
  WorldHandle* backendWorld();
  // Contacts the backend is tracking now (benchmarks compare it with a bare world's).
  int contactCount();
  BodyHandle* groundBody();
  void Register(Body2D& b);
  void Unregister(Body2D& b);
  void Register(Collider2D& c);
  void Unregister(Collider2D& c);
  void MarkDirty(Collider2D& c);
  void Register(DistanceJoint2D& j);
  void Unregister(DistanceJoint2D& j);
  void MarkDirty(DistanceJoint2D& j);
  void Flush();

 private:
  friend struct PhysicsWorldImpl;
  std::unique_ptr<PhysicsWorldImpl> _impl;
  int _steps = 0;
  bool _duplicateChecked = false;
  bool _ignored = false;
};

// Convenience queries on a scene's world (none: nothing is hit).
class Physics2D {
 public:
  // Every layer but "Ignore Raycast".
  static constexpr int32_t DefaultRaycastLayers = ~(1 << 2);
  static constexpr int32_t AllLayers = -1;

  static std::optional<RaycastHit2D> Raycast(const Scene& scene, Vector2 origin, Vector2 direction,
                                             float distance = Mathf::Infinity,
                                             int32_t layerMask = DefaultRaycastLayers);
  static Collider2D* OverlapPoint(const Scene& scene, Vector2 point, int32_t layerMask = DefaultRaycastLayers);
};

}  // namespace qm
