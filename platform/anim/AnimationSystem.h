#pragma once
// Steps every live, enabled animation controller once per frame, in the
// frame's animation phase (after Update and the frame routines, before
// LateUpdate), in the order the controllers were enabled.

#include <vector>

#include "platform/core/Scene.h"

namespace qm {

class AnimationController;

class AnimationSystem : public SceneSystem {
 public:
  // The scene's animation system, added on first use. Scene builders call it
  // before the first frame so that no system is added while the frame runs.
  static AnimationSystem& Ensure(Scene& scene);

  void OnAnimate() override;

  void Register(AnimationController* c);
  void Unregister(AnimationController* c);
  size_t controllerCount() const;

 private:
  std::vector<AnimationController*> _controllers;
  bool _holes = false;
  int _iterating = 0;
};

}  // namespace qm
