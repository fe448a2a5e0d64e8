#pragma once
// Puts listed objects into the state the scene needs at creation, whatever
// state they were left in while the scene was put together.

#include <vector>

#include "platform/core/Component.h"

namespace qm {

class SceneObject;

class StartupActiveStateGuard : public Component {
 public:
  std::vector<SceneObject*> ShouldBeActive;    // null entries are skipped
  std::vector<SceneObject*> ShouldBeInactive;  // null entries are skipped
  void Awake() override;
};

}  // namespace qm
