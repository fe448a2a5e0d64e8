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

#include <map>
#include <string>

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

// Block templates by name, made the first time a level asks for one: the
// same block looks the same in every mode, so the levels built with one
// cache share its meshes (and the game builds each block's once, not four
// times). One cache serves one catalog.
class BlockTemplateCache {
 public:
  const Template& For(const LevelCatalog& catalog, const std::string& block);

 private:
  std::map<std::string, Template, std::less<>> _made;
};

class LevelFactory {
 public:
  static DiamondPool& BuildDiamondPool(Scene& scene, const LevelCatalog& catalog);
  // A level object named "Level <mode>" with its definitions, templates and
  // the two spawn regions.
  static Level& Build(Scene& scene, Level::LevelMode mode, const LevelLinks& links, const LevelCatalog& catalog,
                      BlockTemplateCache& templates);
  static Level& Build(Scene& scene, Level::LevelMode mode, const LevelLinks& links, const LevelCatalog& catalog);
  static Template TemplateFor(const LevelCatalog& catalog, const std::string& block);
};

}  // namespace qm
