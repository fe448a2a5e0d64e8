// The mission ghost's cost: a whole game frame of a mission run at
// 1080x1920, drawn offscreen, with the day's best attempt beside the player,
// against the same frames with the ghost switched off, in blocks taken turn
// about in one run. The aim: the ghost costs at most 15 % of a frame
// (`ratio` at most 1.15).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/Ghost.h"
#include "game/flow/RunTape.h"
#include "game/level/Level.h"
#include "game/player/PlayerController2D.h"
#include "game/progress/SavedSettings.h"
#include "platform/app/Engine.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/RenderSystem.h"

namespace qm {
namespace {

// Holds the play area's press from the next frame on.
struct Finger : SceneSystem {
  bool press = false;
  void OnPumpEvents() override {
    if (!press) return;
    press = false;
    Input::SetScriptHeld(true);
    Input::Push({PointerEvent::Type::Down, PointerEvent::Source::Key, {540, 960}, -1});
  }
};

struct MissionRun {
  std::string dir;
  std::unique_ptr<Engine> engine;
  GameController* game = nullptr;
  Ghost* ghost = nullptr;
  SavedSettings* settings = nullptr;

  MissionRun() {
    char tmpl[] = "/tmp/qm-bench-ghost-XXXXXX";
    dir = mkdtemp(tmpl);
    EngineLog::SetConsoleEnabled(false);
    {
      PreferenceStore seed(dir + "/" + PreferenceStore::kFileName);
      seed.SetInt(SavedSettings::Keys::GDPRAccept, 1);
      seed.Save();
    }
    LaunchOptions o;
    o.headless = true;
    o.dataDir = dir;
    o.seed = 5;
    engine = std::make_unique<Engine>(o);
    engine->scene().BeginLoad();
    std::string error;
    if (!engine->ok() || !BuildScene(*engine, error)) {
      std::fprintf(stderr, "no game: %s\n", error.c_str());
      std::abort();
    }
    engine->scene().EndLoad();
    Scene& s = engine->scene();
    RenderSystem::Ensure(s).drawEveryFrame = true;
    game = s.FindComponent<GameController>();
    ghost = s.FindComponent<Ghost>(true);
    settings = s.FindComponent<SavedSettings>();
    auto* tape = s.FindComponent<RunTape>();
    auto& finger = s.AddSystemFirst<Finger>();
    game->player->invincible = true;  // the run goes on for as long as it is measured
    Frames(90);
    game->gameState->GoToDailyMissions();
    Frames(90);
    game->StartMission(LevelMode::EasyMission);
    Frames(90);
    // The day's best attempt: a long climb to the right with the rope out.
    RunPath path;
    for (int i = 0; i < 20000; ++i) {
      RunPath::Point p;
      p.x = 0.12f * static_cast<float>(i);
      p.y = 2.0f + 2.0f * static_cast<float>((i / 60) % 2);
      p.angle = static_cast<float>(i % 40);
      p.rope = (i / 50) % 2 == 0;
      p.hookX = p.x + 3;
      p.hookY = 9;
      p.stretch = 1;
      path.points.push_back(p);
    }
    std::filesystem::create_directories(tape->folder);
    path.Save(tape->folder + "/" + RunTape::MissionPathFile(LevelMode::EasyMission, game->currentLevel()->CourseSeed()),
              error);
    finger.press = true;
    Frames(120);
    if (!ghost->showing()) {
      std::fprintf(stderr, "the ghost does not show\n");
      std::abort();
    }
  }
  ~MissionRun() {
    Input::SetScriptHeld(false);
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->StepFrame();
  }
  double TimedFrames(int n) {
    auto t0 = std::chrono::steady_clock::now();
    Frames(n);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / n;
  }
};

void BM_MissionFrameWithAndWithoutTheGhost(benchmark::State& state) {
  MissionRun run;
  std::vector<double> ratios;
  double withNs = 0, withoutNs = 0;
  for (auto _ : state) {
    run.settings->SetGhostEnabled(true);
    run.Frames(3);
    const double with = run.TimedFrames(30);
    run.settings->SetGhostEnabled(false);
    run.Frames(3);
    const double without = run.TimedFrames(30);
    withNs += with;
    withoutNs += without;
    ratios.push_back(with / without);
  }
  const auto n = static_cast<double>(state.iterations());
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
  state.counters["with_ghost_ns"] = withNs / n;
  state.counters["without_ghost_ns"] = withoutNs / n;
  state.counters["ratio"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_MissionFrameWithAndWithoutTheGhost)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
