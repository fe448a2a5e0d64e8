#pragma once
// A light on a scene object. A point light shades lit surfaces within its
// range, fading to nothing at the edge; a directional light replaces the
// scene's default sun (RenderSettings) while it is enabled. Lighting is
// worked out per vertex, so a light's pool shows on meshes with enough
// vertices near it.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class Light : public Component {
 public:
  enum class Type { Point, Directional };

  Type type = Type::Point;
  Color color = Color::white();
  float intensity = 1.0f;
  float range = 10.0f;  // world units; point lights only

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qm
