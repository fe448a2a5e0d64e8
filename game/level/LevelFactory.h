#pragma once
// Builds the course components from the level data, so that the scene
// builder wires each level with one call:
//
//   auto catalog = LevelCatalog::Load();
//   DiamondPool& diamonds = LevelFactory::BuildDiamondPool(scene, *catalog);
//   Level& main = LevelFactory::Build(scene, LevelMode::MainMode,
//                                     {game, settings, &diamonds, &playerCentre}, *catalog);

#include "game/level/Level.h"
#include "game/level/LevelCatalog.h"

namespace qm {

class DiamondPool;
class LevelHost;
class SavedSettings;

struct LevelLinks {
  LevelHost* game = nullptr;
  SavedSettings* settings = nullptr;
  DiamondPool* diamonds = nullptr;
  // The spawn regions travel along x with this transform (the player's
  // visual centre, or the camera); without one they stay where the data puts them.
  Transform* follow = nullptr;
};

class LevelFactory {
 public:
  static DiamondPool& BuildDiamondPool(Scene& scene, const LevelCatalog& catalog);
  // A level object named "Level <mode>" with its definitions, templates and
  // the two spawn regions.
  static Level& Build(Scene& scene, Level::LevelMode mode, const LevelLinks& links, const LevelCatalog& catalog);
  static Template TemplateFor(const LevelCatalog& catalog, const std::string& block);
};

}  // namespace qm
