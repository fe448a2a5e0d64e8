// Cost of drawing: a frame of 2,000 triangles and 30 labels at 1080x1920,
// offscreen, against a clear-and-present frame of the same size in the same
// run, and against the same frame with every triangle and label handed to
// SDL's own software rasteriser; and heap allocations per frame when nothing
// changes.
//
// Each iteration draws one full frame and one bare frame back to back, so a
// busy machine slows both alike; the ratio is the median of the per-iteration
// ratios. Every allocation of the process is counted, the backend's included
// (C allocations are counted only in builds without the address sanitizer,
// which owns malloc there).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace {
std::atomic<uint64_t> g_news{0};
std::atomic<uint64_t> g_mallocs{0};
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t n) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
#endif

namespace {
void* CountedNew(std::size_t n) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return CountedNew(n); }
void* operator new[](std::size_t n) { return CountedNew(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace qm {
namespace {

constexpr int kW = 1080, kH = 1920;

struct World {
  std::unique_ptr<Scene> scene;
  RenderSystem* rs = nullptr;
  explicit World(bool full, bool ownRasteriser = true) {
    Screen::SetSize(kW, kH);
    scene = std::make_unique<Scene>();
    rs = &RenderSystem::Ensure(*scene);
    std::string error;
    if (!rs->OpenOffscreen(kW, kH, error)) std::fprintf(stderr, "%s\n", error.c_str());
    if (rs->device()) rs->device()->fillsTrianglesItself = ownRasteriser;
    UiSystem::Ensure(*scene);
    SceneObject& cam = scene->CreateObject("Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0, 0, -12});
    cam.AddComponent<Camera>();
    if (!full) return;
    // 334 boxes of 12 triangles in rows, turned every which way: about half
    // their faces look at the camera, so some 2,000 triangles are drawn.
    auto mesh = MeshBuilder::Box({0.35f, 0.35f, 0.35f});
    auto mat = Material::Create("Box", {0.8f, 0.4f, 0.3f});
    for (int i = 0; i < 334; ++i) {
      SceneObject& o = scene->CreateObject("Box");
      o.transform().SetPosition(
          {-3.6f + static_cast<float>(i % 18) * 0.42f, -6.5f + static_cast<float>(i / 18) * 0.7f, 0});
      o.transform().SetRotation(Quaternion::Euler(static_cast<float>(i * 17 % 90), static_cast<float>(i * 29 % 90), 0));
      o.AddComponent<MeshRenderer>(mesh, mat);
    }
    SceneObject& canvas = scene->CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<CanvasScaler>();
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < 30; ++i) {
      SceneObject& o = scene->CreateObject("Label", &canvas.transform());
      auto& rt = o.AddComponent<RectTransform>();
      rt.Place({0, 1}, {270.0f + static_cast<float>(i % 3) * 270.0f, -100.0f - static_cast<float>(i / 3) * 170.0f},
               {260, 80});
      auto& t = o.AddComponent<Text>();
      t.text = "Label " + std::to_string(i) + ": 1234m";
      t.fontSize = 40;
    }
  }
  ~World() { scene.reset(); }
  void Frame() {
    rs->RenderFrame();
    rs->device()->Present();
  }
};

uint64_t g_trianglesDrawn = 0;

void BM_RenderedFrameVsClearFrame(benchmark::State& state) {
  World full(true), bare(false), sdl(true, false);
  for (int i = 0; i < 3; ++i) {  // warm up: textures made, buffers grown
    full.Frame();
    bare.Frame();
    sdl.Frame();
  }
  g_trianglesDrawn = static_cast<uint64_t>(full.rs->lastFrameStats().triangles);
  std::vector<double> ratios, againstSdl;
  double fullNs = 0, bareNs = 0, sdlNs = 0;
  uint64_t news = 0, mallocs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    uint64_t n0 = g_news.load(), m0 = g_mallocs.load();
    full.Frame();
    news += g_news.load() - n0;
    mallocs += g_mallocs.load() - m0;
    auto t1 = std::chrono::steady_clock::now();
    bare.Frame();
    auto t2 = std::chrono::steady_clock::now();
    sdl.Frame();
    auto t3 = std::chrono::steady_clock::now();
    double a = std::chrono::duration<double, std::nano>(t1 - t0).count();
    double b = std::chrono::duration<double, std::nano>(t2 - t1).count();
    double c = std::chrono::duration<double, std::nano>(t3 - t2).count();
    fullNs += a;
    bareNs += b;
    sdlNs += c;
    if (b > 0) ratios.push_back(a / b);
    if (c > 0) againstSdl.push_back(a / c);
  }
  auto n = static_cast<double>(state.iterations());
  auto median = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["full_ns"] = fullNs / n;
  state.counters["clear_ns"] = bareNs / n;
  state.counters["sdl_rasteriser_ns"] = sdlNs / n;
  state.counters["ratio"] = median(ratios);
  state.counters["against_sdl_rasteriser"] = median(againstSdl);
  state.counters["new_per_frame"] = static_cast<double>(news) / n;
  state.counters["malloc_per_frame"] = static_cast<double>(mallocs) / n;
}
BENCHMARK(BM_RenderedFrameVsClearFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  qm::EngineLog::SetFile("");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\ntriangles drawn per frame after culling: %llu\n",
              static_cast<unsigned long long>(qm::g_trianglesDrawn));
#if defined(__SANITIZE_ADDRESS__)
  std::printf("(sanitized build: only C++ allocations are counted)\n");
#endif
  benchmark::Shutdown();
  return 0;
}
