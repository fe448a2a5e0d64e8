// The course generator in steady play: the cost of UpdateLevel per frame and
// the heap allocations it makes once the pools are warm (the aim is none).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "game/level/DiamondPool.h"
#include "game/level/LevelCatalog.h"
#include "game/level/LevelFactory.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorld2D.h"

#include "HeapCounter.h"


namespace qm {
namespace {

// The endless level in a real physics world, with its regions following a
// point that the benchmark moves along the course at a brisk swing's pace.
struct Course {
  Scene scene;
  std::shared_ptr<const LevelCatalog> catalog = LevelCatalog::Load();
  SceneObject* centre = nullptr;
  Level* level = nullptr;
  DiamondPool* pool = nullptr;
  float x = 0;

  Course() {
    Time::Reset();
    Random::InitState(7);
    PhysicsWorld2D::For(scene);
    pool = &LevelFactory::BuildDiamondPool(scene, *catalog);
    centre = &scene.CreateObject("Player centre");
    level = &LevelFactory::Build(scene, Level::LevelMode::MainMode, {nullptr, nullptr, pool, &centre->transform()},
                                 *catalog);
    scene.RunStarts();
  }
  // One frame of play: the followed point moves on, the regions follow, the
  // level recycles and fills.
  void Frame(float dx) {
    x += dx;
    centre->transform().SetPosition({x, 1, 0});
    level->spawnRegion->SetPosition({x + catalog->spawnRegion.offset.x, catalog->spawnRegion.offset.y,
                                     catalog->spawnRegion.offset.z});
    level->bgSpawnRegion->SetPosition({x + catalog->bgSpawnRegion.offset.x, catalog->bgSpawnRegion.offset.y,
                                       catalog->bgSpawnRegion.offset.z});
    level->UpdateLevel();
  }
  // Plays many runs, so that every pool has met its peak and every pooled
  // instance and spawn marker has been live once (first use sizes their
  // slots and child lists).
  void Warm() {
    for (int run = 0; run < 60; ++run) {
      level->ResetLevel();
      x = 0;
      for (int f = 0; f < 60 * 90; ++f) Frame(0.2f);
    }
    scene.Frame(0.02);  // the old start blocks go
    level->ResetLevel();
    x = 0;
  }
};

void BM_UpdateLevelSteady(benchmark::State& state) {
  EngineLog::SetConsoleEnabled(false);
  Course c;
  c.Warm();
  for (int f = 0; f < 600; ++f) c.Frame(0.2f);
  int64_t frames = 0, allocs = 0;
  for (auto _ : state) {
    int64_t before = bench::HeapAllocations();
    c.Frame(0.2f);
    allocs += bench::HeapAllocations() - before;
    ++frames;
    if (c.x > 5000) {
      state.PauseTiming();
      c.level->ResetLevel();
      c.scene.Frame(0.02);
      c.x = 0;
      for (int f = 0; f < 600; ++f) c.Frame(0.2f);
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["live_blocks"] = c.level->EnabledBlockCount();
  state.counters["objects"] = static_cast<double>(c.scene.objectCount());
}
BENCHMARK(BM_UpdateLevelSteady);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
