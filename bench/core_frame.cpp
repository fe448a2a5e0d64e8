// Cost of the engine core around the game's own work: one frame and one fixed
// step of a scene with 1,000 components doing a trivial amount of work, each
// against a plain loop of the same virtual calls and routine resumptions in
// the same run; and heap allocations per frame and per step in steady state.
//
// The frame is measured without fixed steps (a frame of zero length), the
// fixed step on its own, so that each figure stands for one thing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

#include "HeapCounter.h"

// ---- every heap allocation of the program is counted ----

namespace qm {
namespace {

constexpr int kObjects = 200;
constexpr int kComponentsPerObject = 5;  // 1,000 components
constexpr int kFrameRoutines = 50;       // engine routines resumed every frame
constexpr int kStepRoutines = 20;        // engine routines resumed every fixed step
constexpr int kScheduled = 20;           // scheduler routines, one step per fixed step

class Worker : public Component {
 public:
  float value = 1;
  void FixedUpdate() override { value += 0.5f; }
  void Update() override { value *= 0.999f; }
  void LateUpdate() override { value -= 0.25f; }
};

// Simple counting bodies: the same ones serve the scene and the baseline.
Routine EveryFrame(float& v) {
  for (;;) {
    v += 1;
    co_await NextFrame{};
    v -= 0.5f;
    co_await EndOfFrame{};
  }
}
Routine EveryStep(float& v) {
  for (;;) {
    v += 1;
    co_await NextStep{};
  }
}

// Owns the routines of the scene side; worker 0 of each object carries them.
class RoutineHost : public Worker {
 public:
  float counter = 0;
};

struct World {
  Scene scene;
  std::vector<Component*> components;  // the same objects, for the baseline
  std::vector<Routine> baselineFrame, baselineStep, baselineScheduled;
  float sink = 0;

  World() {
    EngineLog::SetConsoleEnabled(false);
    scene.scheduler().SetPhase(StepScheduler::Phase::FixedStep);
    SceneObject& root = scene.CreateObject("Root");
    std::vector<RoutineHost*> hosts;
    for (int i = 0; i < kObjects; ++i) {
      SceneObject& o = scene.CreateObject("Object" + std::to_string(i), &root.transform());
      hosts.push_back(&o.AddComponent<RoutineHost>());
      components.push_back(hosts.back());
      for (int k = 1; k < kComponentsPerObject; ++k) components.push_back(&o.AddComponent<Worker>());
    }
    for (int i = 0; i < kFrameRoutines; ++i) hosts[i]->StartRoutine(EveryFrame(hosts[i]->counter));
    for (int i = 0; i < kStepRoutines; ++i) hosts[kFrameRoutines + i]->StartRoutine(EveryStep(hosts[i]->counter));
    for (int i = 0; i < kScheduled; ++i) scene.scheduler().Run(EveryStep(sink));
    for (int i = 0; i < kFrameRoutines; ++i) {
      baselineFrame.push_back(EveryFrame(sink));
      baselineFrame.back().Step();
    }
    for (int i = 0; i < kStepRoutines; ++i) {
      baselineStep.push_back(EveryStep(sink));
      baselineStep.back().Step();
    }
    for (int i = 0; i < kScheduled; ++i) baselineScheduled.push_back(EveryStep(sink));
    // Starts, first passes, list merges: all done before measuring.
    for (int i = 0; i < 10; ++i) {
      scene.Frame(0.02);
      PlainFrame();
      PlainStep();
    }
  }

  // What the frame has to do at the least: Update and LateUpdate of every
  // component, and the routines waiting on the frame and on its end.
  [[gnu::noinline]] void PlainFrame() {
    for (Component* c : components) c->Update();
    for (Routine& r : baselineFrame) r.Step();
    for (Component* c : components) c->LateUpdate();
    for (Routine& r : baselineFrame) r.Step();
  }
  // A fixed step at the least: FixedUpdate of every component, one step of
  // every scheduled routine and of the engine routines waiting on the step.
  [[gnu::noinline]] void PlainStep() {
    for (Component* c : components) c->FixedUpdate();
    for (size_t i = baselineScheduled.size(); i-- > 0;) baselineScheduled[i].Step();
    for (Routine& r : baselineStep) r.Step();
  }
};

uint64_t g_buildAllocations = 0;  // shows the counter is live: building the scene allocates plenty

World& TheWorld() {
  static World* w = [] {
    uint64_t before = bench::HeapAllocations();
    auto* made = new World;
    g_buildAllocations = bench::HeapAllocations() - before;
    return made;
  }();
  return *w;
}

// Each iteration times one scene frame (or step) and one plain loop back to
// back, so a busy machine slows both alike; the ratio is the median of the
// per-iteration ratios. Allocations are counted around the scene's part; the
// plain loop makes none.
template <class SceneWork, class PlainWork>
void Paired(benchmark::State& state, const char* allocName, SceneWork sceneWork, PlainWork plainWork) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  ratios.reserve(static_cast<size_t>(state.max_iterations));
  double sceneNs = 0, plainNs = 0;
  uint64_t allocations = 0;
  bool sceneFirst = true;
  for (auto _ : state) {
    // Which one runs first alternates, so neither always finds the caches warmed by the other.
    uint64_t a0 = bench::HeapAllocations();
    auto t0 = Clock::now();
    if (sceneFirst)
      sceneWork();
    else
      plainWork();
    auto t1 = Clock::now();
    if (sceneFirst)
      plainWork();
    else
      sceneWork();
    auto t2 = Clock::now();
    allocations += bench::HeapAllocations() - a0;
    double first = std::chrono::duration<double, std::nano>(t1 - t0).count();
    double second = std::chrono::duration<double, std::nano>(t2 - t1).count();
    double s = sceneFirst ? first : second, p = sceneFirst ? second : first;
    sceneFirst = !sceneFirst;
    sceneNs += s;
    plainNs += p;
    if (p > 0) ratios.push_back(s / p);
  }
  auto n = static_cast<double>(state.iterations());
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
  state.counters["scene_ns"] = sceneNs / n;
  state.counters["plain_ns"] = plainNs / n;
  state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters[allocName] = static_cast<double>(allocations) / n;
}

void BM_Frame(benchmark::State& state) {
  World& w = TheWorld();
  Paired(
      state, "allocs/frame", [&w] { w.scene.Frame(0.0); }, [&w] { w.PlainFrame(); });
  benchmark::DoNotOptimize(w.sink);
}
void BM_FixedStep(benchmark::State& state) {
  World& w = TheWorld();
  Paired(
      state, "allocs/step", [&w] { w.scene.RunFixedStep(); }, [&w] { w.PlainStep(); });
  benchmark::DoNotOptimize(w.sink);
}
BENCHMARK(BM_Frame);
BENCHMARK(BM_FixedStep);

// Prints the console table, then the figures of this run in one place.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::map<std::string, double>> figures;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // With repetitions, the median stands for the benchmark.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      for (auto& [k, c] : r.counters) figures[r.run_name.str()][k] = c.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qm::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n1,000 components, %d frame routines, %d step routines, %d scheduled routines\n", qm::kFrameRoutines,
              qm::kStepRoutines, qm::kScheduled);
  std::printf("allocations while building the scene: %llu\n", static_cast<unsigned long long>(qm::g_buildAllocations));
  for (auto& [name, f] : reporter.figures) {
    bool frame = name == "BM_Frame";
    std::printf(
        "%-12s scene %8.0f ns  plain loop %8.0f ns  ratio %.2f (target <= 1.5)  allocations per %s %.3f (target 0)\n",
        frame ? "frame" : "fixed step", f["scene_ns"], f["plain_ns"], f["ratio"], frame ? "frame" : "step",
        f[frame ? "allocs/frame" : "allocs/step"]);
  }
  benchmark::Shutdown();
  return 0;
}
