#pragma once
// Turns block data into templates: the root with its LevelBlock or BgBlock
// (and StartBlock), one child per part with its collider, layer and tag, and
// the diamond spawn markers.

#include <memory>

#include "game/level/LevelCatalog.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"

namespace qm {

class BlockTemplates {
 public:
  static Template Make(std::shared_ptr<const BlockSpec> def, std::shared_ptr<CourseMaterials> materials);
  // The diamond pick-up: a trigger on the "Diamond" layer with its mesh, the
  // white ghost that pops when it is taken, and its sparkles.
  static Template Diamond(float radius, Color colour, DiamondPop pop = {});

  // How far the start block's perch drops when play starts, and how fast.
  static constexpr float kPerchDrop = 6.0f;
  static constexpr float kPerchDropSeconds = 0.8f;
};

}  // namespace qm
