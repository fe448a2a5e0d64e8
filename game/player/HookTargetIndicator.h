#pragma once
// The aiming reticle: a UI rectangle kept over the world point where the rope
// would bite. The player controller decides when it shows and which point.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class RectTransform;
class Camera;

class HookTargetIndicator : public Component {
 public:
  RectTransform* rect = nullptr;  // anchored at the bottom-left corner of its canvas

  void SetWorldPos(Vector3 wp);

  void Start() override;

 private:
  Camera* _camera = nullptr;
};

}  // namespace qm
