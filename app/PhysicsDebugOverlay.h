#pragma once
// --debug-physics: the physics worlds' colliders, joints and latest ray casts
// drawn over the game as debug lines, and the x-z plane marks.

#include "platform/core/Scene.h"

namespace qm {

class PhysicsDebugOverlay : public SceneSystem {
 public:
  // Adds the overlay to the scene (once).
  static void Attach(Scene& scene);

  // Before rendering: what the physics did this frame is ready by then.
  void OnAnimate() override;

 private:
  Scene* _scene = nullptr;
};

}  // namespace qm
