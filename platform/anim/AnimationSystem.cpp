/*
 * Holds bare pointers to controllers it does not own and steps them by the frame's delta time. A
 * removal during a pass only blanks its slot, and the gaps are closed once the outermost pass has
 * ended.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/AnimationController.h"
#include "platform/core/Scene.h"

namespace qm {

AnimationSystem& AnimationSystem::Ensure(Scene& scene) {
  if (auto* s = scene.GetSystem<AnimationSystem>()) return *s;
  return scene.AddSystem<AnimationSystem>();
}

void AnimationSystem::Register(AnimationController* c) {
  if (std::find(_controllers.begin(), _controllers.end(), c) == _controllers.end()) _controllers.push_back(c);
}

void AnimationSystem::Unregister(AnimationController* c) {
  auto it = std::find(_controllers.begin(), _controllers.end(), c);
  if (it == _controllers.end()) return;
  // Erasing now would shift the later entries under the running index: with A, B, C and A removed
  // in its own step, B moves to index 0 while the loop goes on to 1.
  if (_iterating) {
    *it = nullptr;
    _holes = true;
  } else {
    _controllers.erase(it);
  }
}

size_t AnimationSystem::controllerCount() const {
  return static_cast<size_t>(std::count_if(_controllers.begin(), _controllers.end(), [](auto* c) { return c; }));
}

void AnimationSystem::OnAnimate() {
  const float dt = scene().time().deltaTime();
  ++_iterating;
  // Controllers enabled by an event during this pass join it at the end.
  for (size_t i = 0; i < _controllers.size(); ++i) {
    AnimationController* c = _controllers[i];
    if (c && c->isActiveAndEnabled()) c->Step(dt);
  }
  --_iterating;
  if (_holes && !_iterating) {
    std::erase(_controllers, nullptr);
    _holes = false;
  }
}

}  // namespace qm
