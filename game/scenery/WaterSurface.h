#pragma once
// The water: a sheet of cells whose vertices rise and fall with a few
// travelling waves every frame, lighter on the crests and darker towards the
// back, and a front face that darkens with depth. Vertex colours are shades
// of white; the renderer's base colour (the level's water colour) tints them.
// The sheet follows a target along x in whole cells, so the waves stay put in
// the world while it moves. All of it is worked out just before a picture is
// drawn, and not at all when none is.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderSystem.h"

namespace qm {

class Mesh;

class WaterSurface : public Component, public BeforeDrawListener {
 public:
  struct Shape {
    float width = 140;  // along x
    float front = -1;   // z of the near edge
    float back = 40;    // z of the far edge
    float depth = 60;   // of the front face, below the surface
    int columns = 56;
    int rows = 8;
    float amplitude = 0.22f;  // of the largest wave
    float surfaceY = 0;       // local height of the still surface
  };

  // Builds the mesh into `mesh`; the still surface is the water line.
  static void Build(Mesh& mesh, const Shape& shape);

  Transform* follow = nullptr;
  std::shared_ptr<Mesh> mesh;
  Color light = Color::white();  // the light on the water, times every shade
  Shape shape;

  // The height of the waves at a world point, at a time.
  float WaveHeight(float worldX, float z, float time) const;

  // The waves are worked out only for pictures that are drawn.
  void BeforeDraw() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qm
