#pragma once
// Dresses the course for the distance the player has reached: the sky and
// its fog, the tint of the rock, the roof and the backdrop, and
// two ridges far behind the course that repeat along it. Looks change
// smoothly over their blend; a ridge changes shape only while it is lost in
// the fog, half way through the blend.

#include <array>
#include <memory>
#include <vector>

#include "game/scenery/CourseLooks.h"
#include "platform/core/Component.h"

namespace qm {

class Camera;
class Material;
class Mesh;
class MeshRenderer;
class WaterSurface;

class CourseScenery : public Component {
 public:
  CourseLooks looks;
  Transform* follow = nullptr;  // its x gives the distance
  float metresPerUnit = 0.2f;
  Camera* camera = nullptr;  // its background shows the horizon colour
  std::shared_ptr<Material> rock, roof, backdrop;
  WaterSurface* water = nullptr;  // lit by the look

  // Sets the camera's sky and builds the ridges as children; call once, after setting the fields.
  void Build();
  void LateUpdate() override;

  // The ridge outline of a kind, `width` wide, level at both ends so that
  // copies side by side join; heights from `floor` up.
  static std::vector<Vector2> RidgeOutline(CourseLook::Ridge kind, float width, float floor, float height,
                                           uint32_t seed);
  const CourseLook* shownRidgeLook(int layer) const { return _layers[static_cast<size_t>(layer)].shown; }

 private:
  struct Layer {
    float z = 0, width = 0, floor = 0, height = 0, shade = 0;  // shade 0 near, 1 far
    std::array<std::shared_ptr<Mesh>, 4> meshes;
    std::shared_ptr<Material> material;
    std::vector<MeshRenderer*> tiles;
    const CourseLook* shown = nullptr;
  };
  void Apply(const CourseLooks::At& at);
  std::array<Layer, 2> _layers;
};

}  // namespace qm
