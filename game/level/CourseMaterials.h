#pragma once
// The materials every block of a course shares, so that the course's look
// can tint them all at once: the rock, the roofs over the course, the
// backdrop behind it, the live wires and the lamps. One set per loaded
// catalogue: a scene (or a test) recolours its own and no other.

#include <memory>

#include "platform/render/Material.h"

namespace qm {

struct CourseMaterials {
  std::shared_ptr<Material> rock, roof, backdrop, liveWire, lamp;
  // The live wire's part under the water line: lit alike, without its glow.
  std::shared_ptr<Material> sunkWire;
  // Electrified parts that reach into the water darken into it from a little
  // above its surface down to their foot, so that they stand in it rather
  // than float in front of it. Set before the blocks are built.
  float waterLine = -1e9f;
  Color submerged{0.03f, 0.16f, 0.19f, 1};

  static std::shared_ptr<CourseMaterials> Make() {
    auto m = std::make_shared<CourseMaterials>();
    m->rock = Material::Create("Course rock");
    m->roof = Material::Create("Course roof");
    m->backdrop = Material::Create("Course backdrop");
    m->liveWire = Material::Create("Course live wire");
    m->liveWire->emission = Color{0.45f, 0.4f, 0.15f, 1};
    m->sunkWire = Material::Create("Course sunk wire");
    m->lamp = Material::Create("Course lamp");
    m->lamp->lit = false;
    return m;
  }
};

}  // namespace qm
