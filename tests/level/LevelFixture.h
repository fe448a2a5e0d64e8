#pragma once
// A small course built from plain scene objects: block templates that carry
// only a LevelBlock of a given width (and diamond markers), a level with a
// spawn region, and a diamond pool. Enough to watch choice, spacing, gaps,
// pools and recycling without physics or drawing.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/level/BgBlock.h"
#include "game/level/Diamond.h"
#include "game/level/DiamondPool.h"
#include "game/level/DiamondSpawn.h"
#include "game/level/Level.h"
#include "game/level/LevelBlock.h"
#include "game/level/StartBlock.h"
#include "game/progress/SavedSettings.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/services/Services.h"

namespace qm::test {

// Each marker sits at local (1 + i, 1, 0) under the block root.
inline Template BlockTemplate(const std::string& name, float width, int markers = 0, bool start = false) {
  return {name, [=](SceneObject& root) {
            auto& lb = root.AddComponent<LevelBlock>();
            lb.xSize = width;
            if (start) root.AddComponent<StartBlock>();
            for (int i = 0; i < markers; ++i) {
              SceneObject& m = root.scene().CreateObject("marker" + std::to_string(i), &root.transform());
              m.transform().SetLocalPosition({1.0f + static_cast<float>(i), 1.0f, 0});
              lb.diamondSpawns.push_back(&m.AddComponent<DiamondSpawn>());
            }
          }};
}

inline Template BgTemplate(const std::string& name, float width) {
  return {name, [=](SceneObject& root) { root.AddComponent<BgBlock>().xSize = width; }};
}

inline Template DiamondTemplate() {
  return {"Diamond", [](SceneObject& root) { root.AddComponent<Diamond>(); }};
}

inline Level::Block Obstacle(const std::string& name, float width, int threshold = 0,
                             Level::GateHeight entry = Level::GateHeight::Open,
                             Level::GateHeight exit = Level::GateHeight::Open, float spacing = 0, int warm = 1,
                             int markers = 0) {
  Level::Block b;
  b.prefab = BlockTemplate(name, width, markers);
  b.cacheWarmCount = warm;
  b.activeAfterDistance = threshold;
  b.entryHeight = entry;
  b.exitHeight = exit;
  b.minDistBetweenSameBlocks = spacing;
  return b;
}

struct Course {
  Services services;  // with no data folder: a store in memory
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  SceneObject* levelObject = nullptr;
  Level* level = nullptr;
  Transform* region = nullptr;
  Transform* bgRegion = nullptr;
  DiamondPool* pool = nullptr;

  // An empty level with eight 10-wide space blocks ("space1".."space8"),
  // three 20-wide backgrounds, a 10-wide start block and one rule of no gaps.
  // Regions span x in (-50, 50) unless moved.
  explicit Course(int diamondWarm = 0, Level::LevelMode mode = Level::LevelMode::MainMode) {
    scene->random().InitState(1234);
    SceneObject& poolObject = scene->CreateObject("Diamonds");
    pool = &poolObject.AddComponent<DiamondPool>();
    pool->diamondPrefab = DiamondTemplate();
    pool->diamondPoolWarmCount = diamondWarm;

    levelObject = &scene->CreateObject("Level");
    level = &levelObject->AddComponent<Level>();
    level->levelMode = mode;
    level->diamondSpawner = pool;
    level->startBlockPrefab = BlockTemplate("start", 10, 0, true);
    level->startBgBlockPrefab = BgTemplate("bgstart", 20);
    for (int i = 0; i < 8; ++i)
      level->spaceBlockDefs.push_back({BlockTemplate("space" + std::to_string(i + 1), 10), 1});
    for (int i = 0; i < 3; ++i) level->bgBlockDefs.push_back({BgTemplate("bg" + std::to_string(i), 20), 1});
    level->spaceRules.push_back({0, 0, 0, 0});

    SceneObject& r = scene->CreateObject("Region");
    r.transform().SetLocalScale({50, 10, 10});
    region = &r.transform();
    SceneObject& br = scene->CreateObject("BgRegion");
    br.transform().SetLocalScale({50, 10, 10});
    bgRegion = &br.transform();
    level->spawnRegion = region;
    level->bgSpawnRegion = bgRegion;
  }

  // A settings store whose stored mission seed is `seed`, read at its start
  // from the in-memory preference store.
  SavedSettings& UseMissionSeed(int seed) {
    SceneObject& o = scene->CreateObject("Settings");
    auto& settings = o.AddComponent<SavedSettings>();
    settings.services = &services;
    settings.SetIntSetting(SavedSettings::Keys::DailyMissionSeed, seed);
    level->settings = &settings;
    return settings;
  }

  // Runs every Start (pools are built here).
  void Begin() { scene->RunStarts(); }

  // Names of the live obstacle-track blocks, left to right.
  std::vector<std::string> Names() const {
    std::vector<std::pair<float, std::string>> sorted;
    for (LevelBlock* b : level->enabledBlocks()) sorted.push_back({b->transform().position().x, b->gameObject().name});
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> out;
    for (auto& s : sorted) out.push_back(s.second);
    return out;
  }

  // Sets a region to the open interval (left, right) along x.
  static void Span(Transform* r, float left, float right) {
    Vector3 p = r->position(), sc = r->localScale();
    r->SetPosition({(left + right) * 0.5f, p.y, p.z});
    r->SetLocalScale({(right - left) * 0.5f, sc.y, sc.z});
  }
  // Fills the obstacle track up to `right` (recycling left of `left`).
  std::vector<std::string> FillTo(float right, float left = -1) {
    Span(region, left, right);
    level->UpdateLevel();
    return Names();
  }
};

}  // namespace qm::test
