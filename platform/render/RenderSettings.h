#pragma once
// The scene's default sun, ambient term and fog, used by every camera that
// draws the world. A directional Light in the scene replaces the sun while it
// is enabled.

#include "platform/core/Math.h"

namespace qm {

struct RenderSettings {
  // Direction the light travels, in world space.
  static inline Vector3 lightDirection{0.35f, -0.6f, 0.72f};
  static inline Color lightColor{1, 1, 1, 1};
  static inline float lightIntensity = 0.55f;
  static inline Color ambientLight{0.55f, 0.55f, 0.58f, 1};

  // Linear fog by distance along the view axis: nothing before fogStart,
  // fogMaximum of fogColor from fogEnd on. Cameras with `fog` off ignore it.
  static inline bool fog = false;
  static inline Color fogColor{0.6f, 0.75f, 0.85f, 1};
  static inline float fogStart = 30.0f;
  static inline float fogEnd = 200.0f;
  static inline float fogMaximum = 1.0f;
};

}  // namespace qm
