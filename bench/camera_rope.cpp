// The follow camera's fixed step and the rope's per-frame placement (with the
// mesh deformation it causes) in steady play: their cost, as a share of one
// 60 Hz frame, and the heap allocations they make (the aim is none).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "game/player/CameraRig.h"
#include "game/player/Dolly.h"
#include "game/player/MovingObject.h"
#include "game/player/Rope.h"
#include "game/player/RopeRig.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include "HeapCounter.h"

namespace qm {
namespace {

constexpr double kFrameNs = 1e9 / 60.0;

struct Rig {
  Scene scene;
  SceneObject* body = nullptr;
  MovingObject* tracker = nullptr;
  CameraRig rig;
  Rope* rope = nullptr;
  Rig() {
    body = &scene.CreateObject("Body");
    tracker = &body->AddComponent<MovingObject>();
    rig = BuildCameraRig(scene, tracker, {0, 1, 0});
    rope = &BuildRope(scene);
    rope->Show(true);
    scene.Frame(0.02);
  }
};

void BM_DollyFixedStep(benchmark::State& state) {
  EngineLog::SetConsoleEnabled(false);
  Rig r;
  float x = 0;
  int64_t steps = 0, allocs = 0;
  for (auto _ : state) {
    x += 0.19f;
    r.body->transform().SetPosition({x, 1.0f + std::sin(x) * 2.0f, 0});
    int64_t before = bench::HeapAllocations();
    r.tracker->FixedUpdate();
    r.rig.dolly->FixedUpdate();
    allocs += bench::HeapAllocations() - before;
    ++steps;
    if (x > 5000) x = 0;
  }
  state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps);
  state.counters["frame_share"] = benchmark::Counter(static_cast<double>(steps) * kFrameNs * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DollyFixedStep);

// One frame's rope work: placement and weights, then the deformed mesh the
// renderer and bounds read.
void BM_RopeFrame(benchmark::State& state) {
  EngineLog::SetConsoleEnabled(false);
  Rig r;
  auto* smr = r.rope->meshRenderer;
  float t = 0;
  int64_t frames = 0, allocs = 0;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    const float amount = std::fmod(t, 1.5f);
    const Vector3 start{t, 1, 0}, end{t + 3.0f * std::sin(t), 8, 0};
    int64_t before = bench::HeapAllocations();
    r.rope->LinkPointsVisually(start, end, amount);
    benchmark::DoNotOptimize(smr->bounds());
    allocs += bench::HeapAllocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["frame_share"] = benchmark::Counter(static_cast<double>(frames) * kFrameNs * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RopeFrame);

}  // namespace
}  // namespace qm
BENCHMARK_MAIN();
