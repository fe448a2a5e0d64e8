#pragma once
// The ragdoll's own physics world: limb bodies joined by hinges with limits,
// seen from the side. It steps (with the fixed step) only while
// autoSimulation is on; the game's 2D world is not affected by it. Limbs do
// not collide with each other or with the course.

#include <functional>
#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/physics/BackendHandles.h"

namespace qm {

class RagdollLimb;
struct RagdollWorldImpl;

class RagdollWorld : public SceneSystem {
 public:
  RagdollWorld();
  ~RagdollWorld() override;

  static RagdollWorld& For(Scene& scene);

  // The "automatic simulation" switch; off at start.
  bool autoSimulation() const { return _autoSimulation; }
  void SetAutoSimulation(bool on);

  Vector3 gravity() const;
  void SetGravity(Vector3 g);

  void Step(float dt);
  void OnPhysicsStep() override;

  using LineSink = std::function<void(Vector2 a, Vector2 b, Color colour)>;
  void DebugGeometry(const LineSink& line) const;

  // --- internal ---
  WorldHandle* backendWorld();
  void Register(RagdollLimb& l);
  void Unregister(RagdollLimb& l);
  void HangChildrenOf(RagdollLimb& parent);

 private:
  friend struct RagdollWorldImpl;
  std::unique_ptr<RagdollWorldImpl> _impl;
  bool _autoSimulation = false;
};

}  // namespace qm
