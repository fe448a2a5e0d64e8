// The course in play. A full game fixed step of the game scene, with the
// autoplay bot swinging along a live course, against the bare physics step
// of the same world, measured in the same run; and the course generator's
// UpdateLevel per frame in steady play with the heap allocations it makes
// once the pools are warm (the aim is none).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Scenes.h"
#include "game/level/DiamondPool.h"
#include "game/level/LevelCatalog.h"
#include "game/level/LevelFactory.h"
#include "platform/app/Engine.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld2D.h"

// GCC at -O3 sees the counter's malloc behind operator new and its free
// behind operator delete and takes them for a mismatched pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "HeapCounter.h"
#pragma GCC diagnostic pop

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
    scene.random().InitState(7);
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
    level->spawnRegion->SetPosition(
        {x + catalog->spawnRegion.offset.x, catalog->spawnRegion.offset.y, catalog->spawnRegion.offset.z});
    level->bgSpawnRegion->SetPosition(
        {x + catalog->bgSpawnRegion.offset.x, catalog->bgSpawnRegion.offset.y, catalog->bgSpawnRegion.offset.z});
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

// The whole game, headless, played by the bot. Each iteration plays one
// frame untimed (the bot, the screens, the level, drawing) and then times
// one more step of the kind measured, on the world as that frame left it.
struct Game {
  std::unique_ptr<Engine> engine;
  PhysicsWorld2D* world = nullptr;
  Game() {
    EngineLog::SetConsoleEnabled(false);
    LaunchOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 11;
    char dir[] = "/tmp/qm-bench-XXXXXX";
    o.dataDir = mkdtemp(dir) ? dir : "";
    engine = std::make_unique<Engine>(o);
    std::string error;
    engine->scene().BeginLoad();
    if (!BuildScene(*engine, error)) std::abort();
    engine->scene().EndLoad();
    world = engine->scene().GetSystem<PhysicsWorld2D>();
    // Past the consent screen and well into a run.
    for (int f = 0; f < 60 * 20; ++f) engine->StepFrame();
  }
};

Game& TheGame() {
  static Game g;
  return g;
}

template <class Work>
void Stepped(benchmark::State& state, Work work) {
  Game& g = TheGame();
  int64_t allocs = 0, steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.engine->StepFrame();
    state.ResumeTiming();
    int64_t before = bench::HeapAllocations();
    work(g);
    allocs += bench::HeapAllocations() - before;
    ++steps;
  }
  state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps);
  state.counters["bodies"] = static_cast<double>(g.world->bodyCount());
  state.counters["colliders"] = static_cast<double>(g.world->colliderCount());
}

void BM_GameFixedStep(benchmark::State& state) {
  Stepped(state, [](Game& g) { g.engine->scene().RunFixedStep(); });
}
void BM_BarePhysicsStep(benchmark::State& state) {
  Stepped(state, [](Game& g) { g.world->Step(g.engine->scene().time().fixedDeltaTime()); });
}
BENCHMARK(BM_GameFixedStep)->Iterations(20000);
BENCHMARK(BM_BarePhysicsStep)->Iterations(20000);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
