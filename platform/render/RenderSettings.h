#pragma once
// The scene's one light and ambient term, used by lit materials.

#include "platform/core/Math.h"

namespace qm {

struct RenderSettings {
  // Direction the light travels, in world space.
  static inline Vector3 lightDirection{0.35f, -0.6f, 0.72f};
  static inline Color lightColor{1, 1, 1, 1};
  static inline float lightIntensity = 0.55f;
  static inline Color ambientLight{0.55f, 0.55f, 0.58f, 1};
};

}  // namespace qm
