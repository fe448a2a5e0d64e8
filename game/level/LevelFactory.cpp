/*
 * Turns the parsed level data into scene objects: a Level component filled from its LevelSpec, two
 * spawn regions and, separately, the diamond pool. Build takes its prefabs from a
 * BlockTemplateCache, which goes to TemplateFor just for names it has not met yet. A level
 * receives the pool through LevelLinks, so a caller that wants diamonds builds the pool first.
 */
#include "game/level/LevelFactory.h"

#include <memory>

#include "game/level/BlockTemplates.h"
#include "game/level/DiamondPool.h"
#include "game/player/FollowTransform.h"
#include "platform/core/SceneObject.h"

namespace qm {

namespace {

// With a follow transform at x = 5 and an offset of x = 30 the region starts at x = 35. Its y and
// z come from the data, and the follower leaves them there.
Transform& MakeRegion(Scene& scene, const std::string& name, const SpawnRegionSpec& def, Transform* follow) {
  SceneObject& o = scene.CreateObject(name);
  float x = (follow ? follow->position().x : 0.0f) + def.offset.x;
  o.transform().SetPosition({x, def.offset.y, def.offset.z});
  o.transform().SetLocalScale(def.halfExtents);
  if (follow) {
    auto& f = o.AddComponent<FollowTransform>();
    f.follow = follow;
    f.maintainOffset = true;
    f.followX = true;
    f.followY = f.followZ = false;
  }
  return o.transform();
}

}  // namespace

// Copies the spec out of the catalog, so the template shares ownership of that copy; the materials
// are the catalog's shared set.
Template LevelFactory::TemplateFor(const LevelCatalog& catalog, const std::string& block) {
  return BlockTemplates::Make(std::make_shared<const BlockSpec>(catalog.block(block)), catalog.materials);
}

// A map keeps its entries in place, so a returned reference stays valid while later blocks are
// added. If making a template throws, nothing is stored and the next request tries again.
const Template& BlockTemplateCache::For(const LevelCatalog& catalog, const std::string& block) {
  if (auto it = _made.find(block); it != _made.end()) return it->second;
  return _made.emplace(block, LevelFactory::TemplateFor(catalog, block)).first->second;
}

DiamondPool& LevelFactory::BuildDiamondPool(Scene& scene, const LevelCatalog& catalog) {
  SceneObject& o = scene.CreateObject("Diamond pool");
  auto& pool = o.AddComponent<DiamondPool>();
  pool.diamondPrefab = BlockTemplates::Diamond(catalog.diamondRadius, catalog.diamondColour, catalog.diamondPop);
  pool.diamondPoolWarmCount = catalog.diamondPoolWarmCount;
  return pool;
}

// This cache lives for one call: blocks repeated within the level share a template, but the next
// level built this way makes its own.
Level& LevelFactory::Build(Scene& scene, Level::LevelMode mode, const LevelLinks& links, const LevelCatalog& catalog) {
  BlockTemplateCache templates;
  return Build(scene, mode, links, catalog, templates);
}

Level& LevelFactory::Build(Scene& scene, Level::LevelMode mode, const LevelLinks& links, const LevelCatalog& catalog,
                           BlockTemplateCache& templates) {
  const LevelSpec& def = catalog.level(mode);
  std::string name = std::string("Level ") + ModeName(mode);
  SceneObject& o = scene.CreateObject(name);
  auto& level = o.AddComponent<Level>();
  level.levelMode = mode;
  level.levelLength = def.levelLength;
  level.waterColour = def.waterColour;
  level.game = links.game;
  level.settings = links.settings;
  level.diamondSpawner = links.diamonds;
  level.startBlockPrefab = templates.For(catalog, def.startBlock);
  level.startBgBlockPrefab = templates.For(catalog, def.startBgBlock);
  for (auto& s : def.spaceBlocks) level.spaceBlockDefs.push_back({templates.For(catalog, s.block), s.warm});
  for (auto& b : def.blocks) {
    Level::Block d;
    d.prefab = templates.For(catalog, b.block);
    d.cacheWarmCount = b.cacheWarmCount;
    d.activeAfterDistance = b.activeAfterDistance;
    d.entryHeight = b.entryHeight;
    d.exitHeight = b.exitHeight;
    d.minDistBetweenSameBlocks = b.minDistBetweenSameBlocks;
    level.blockDefs.push_back(std::move(d));
  }
  level.spaceRules = def.spaceRules;
  for (auto& b : def.bgBlocks) level.bgBlockDefs.push_back({templates.For(catalog, b.block), b.warm});
  level.initialBlockChoices = def.initialBlockChoices;
  level.spawnRegion = &MakeRegion(scene, name + " spawn region", catalog.spawnRegion, links.follow);
  level.bgSpawnRegion = &MakeRegion(scene, name + " bg spawn region", catalog.bgSpawnRegion, links.follow);
  return level;
}

}  // namespace qm
