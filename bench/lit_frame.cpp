// The lit course: a whole game frame on the main screen at 1080x1920, drawn
// offscreen, with the lamps, the live wires' glow, the fog, the sky's gradient, the far
// ridges and the moving water, against the same frame with all of those
// switched off (no light but the sun, no fog, a flat sky, no ridges, still water),
// in blocks taken turn about in one run (the aim is at most 1.3x); and heap
// allocations per frame once warm, lit and unlit (the aim: the look adds none).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "game/progress/SavedSettings.h"
#include "game/scenery/CourseScenery.h"
#include "game/scenery/LightFlicker.h"
#include "game/scenery/WaterSurface.h"
#include "platform/app/Engine.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "HeapCounter.h"
#pragma GCC diagnostic pop

namespace qm {
namespace {

struct Game {
  std::string dir;
  std::unique_ptr<Engine> engine;

  Game() {
    char tmpl[] = "/tmp/qm-bench-lit-XXXXXX";
    dir = mkdtemp(tmpl);
    EngineLog::SetConsoleEnabled(false);
    Application::SetDataPath(dir);
    {
      PreferenceStore seed(dir + "/" + PreferenceStore::kFileName);
      seed.SetInt(SavedSettings::Keys::GDPRAccept, 1);
      seed.Save();
    }
    Screen::SetSize(1080, 1920);
    LaunchOptions o;
    o.headless = true;
    o.dataDir = dir;
    o.seed = 5;
    engine = std::make_unique<Engine>(o);
    std::string error;
    if (!engine->ok() || !BuildGameScene(*engine, error)) std::fprintf(stderr, "no game: %s\n", error.c_str());
    engine->scene().EndLoad();
    RenderSystem::Ensure(engine->scene()).drawEveryFrame = true;
    Frames(120);
  }
  ~Game() {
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
  // Everything this look adds, on or off.
  void SetLit(bool on) {
    Scene& s = engine->scene();
    s.ForEachObject([&](SceneObject& o) {
      if (auto* l = o.GetComponent<Light>()) l->SetEnabled(on);
      if (auto* f = o.GetComponent<LightFlicker>()) f->SetEnabled(on);
      if (auto* w = o.GetComponent<WaterSurface>()) w->SetEnabled(on);
      if (o.GetComponent<CourseScenery>()) o.SetActive(on);
    });
    RenderSettings::fog = on;
    if (Camera* cam = Camera::main(engine->scene()))
      cam->clearFlags = on ? Camera::ClearFlags::Gradient : Camera::ClearFlags::SolidColor;
  }
};

void BM_LitFrameVsUnlitFrame(benchmark::State& state) {
  Game g;
  std::vector<double> ratios;
  double litNs = 0, unlitNs = 0;
  int lights = 0;
  g.engine->scene().ForEachObject([&](SceneObject& o) {
    if (o.activeInHierarchy() && o.GetComponent<Light>()) ++lights;
  });
  for (auto _ : state) {
    g.SetLit(true);
    g.Frames(5);
    const double lit = g.TimedFrames(30);
    g.SetLit(false);
    g.Frames(5);
    const double unlit = g.TimedFrames(30);
    litNs += lit;
    unlitNs += unlit;
    ratios.push_back(lit / unlit);
  }
  // The main screen's own changes (its chest countdown) allocate a little;
  // the same stretch unlit shows what is theirs.
  auto allocationsOver = [&](bool lit) {
    g.SetLit(lit);
    g.Frames(60);
    const int64_t before = bench::HeapAllocations();
    g.Frames(120);
    return bench::HeapAllocations() - before;
  };
  const int64_t unlitAllocations = allocationsOver(false);
  const int64_t allocations = allocationsOver(true);
  const auto n = static_cast<double>(state.iterations());
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
  state.counters["lit_frame_ns"] = litNs / n;
  state.counters["unlit_frame_ns"] = unlitNs / n;
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["live_lights"] = lights;
  state.counters["heap_allocations_per_lit_frame"] = static_cast<double>(allocations) / 120.0;
  state.counters["heap_allocations_per_unlit_frame"] = static_cast<double>(unlitAllocations) / 120.0;
}
BENCHMARK(BM_LitFrameVsUnlitFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
