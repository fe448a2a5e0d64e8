#pragma once
// A box tinted with the level's water colour; switches an object off once a
// tracked point sinks below it.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class SwallowBox : public Component {
 public:
  Transform* centroid = nullptr;
  SceneObject* toDisable = nullptr;

  void ResetSwallowBox(Color c);
  void Update() override;
};

}  // namespace qm
