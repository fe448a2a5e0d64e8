// The dressed character: re-dressing with items already in the caches (the
// aim is no heap allocation), and a frame of a dressed, posed, swinging
// character against an undressed one, in the same run, drawn offscreen at
// 1080x1920 (the aim is at most 1.2x).
//
// Each iteration steps and draws one frame of each world back to back, so a
// busy machine slows both alike; the ratio is the median of the
// per-iteration ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/CharacterModel.h"
#include "game/catalogue/CostumePieces.h"
#include "game/catalogue/ShopInventory.h"
#include "game/player/FixedUpdateInputFlags.h"
#include "game/player/PlayerController2D.h"
#include "game/player/Puppet.h"
#include "game/player/Rope.h"
#include "game/player/RopeRig.h"
#include "game/progress/SavedSettings.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Application.h"
#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/RagdollWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/Services.h"

#include "HeapCounter.h"

namespace qm {
namespace {

constexpr int kW = 1080, kH = 1920;

std::string TempDataFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qm-bench-dressing-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return "";
  return tmpl;
}

struct World {
  Services services;  // the store in the benchmark's temporary folder
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  RenderSystem* rs = nullptr;
  SavedSettings* settings = nullptr;
  PlayerController2D* player = nullptr;
  CharacterModel c;
  Transform* body = nullptr;
  float t = 0;

  World(const ShopInventory& inv, const CostumePieces& pieces, const DataNode& look, bool dressed) {
    Screen::SetSize(kW, kH);
    rs = &RenderSystem::Ensure(*scene);
    std::string error;
    if (!rs->OpenOffscreen(kW, kH, error)) std::fprintf(stderr, "%s\n", error.c_str());
    scene->AddSystem<PhysicsWorld2D>();
    scene->AddSystem<RagdollWorld>();
    SceneObject& cam = scene->CreateObject("Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0, 1.5f, -9});
    cam.AddComponent<Camera>();
    settings = &scene->CreateObject("Settings").AddComponent<SavedSettings>();
    settings->services = &services;
    settings->shopInventory = &inv;
    SceneObject& p = scene->CreateObject("Player");
    body = &p.transform();
    c = BuildCharacter(*scene, body, {look, dressed ? &pieces : nullptr, inv.zappedMaterial, true});
    auto& puppet = p.AddComponent<Puppet>();
    puppet.model = c.model;
    puppet.attachments = c.attachments;
    puppet.limbs = c.animator;
    player = &p.AddComponent<PlayerController2D>();
    player->body = &p.AddComponent<Body2D>(Body2D::BodyType::Kinematic);
    player->inputFlags = &scene->CreateObject("Input").AddComponent<FixedUpdateInputFlags>();
    player->puppet = &puppet;
    player->attachments = c.attachments;
    player->playerRenderer = c.torso;
    player->suitRenderers = c.suit;
    player->accentRenderers = c.accent;
    player->backpackParent = c.backpackParent;
    player->visualHookPoint = c.visualHookPoint;
    player->grapplingHookOnRope = &scene->CreateObject("GrapplingHookOnRope");
    player->rope = &BuildRope(*scene);
    // Undressed: no settings to dress from, no pieces on the model.
    if (dressed) player->settings = settings;
    c.animator->SetBool(Puppet::kPlaying, true);
    c.animator->SetBool(Puppet::kOnRope, true);
    scene->Frame(1.0 / 60);
  }
  ~World() { scene.reset(); }
  void Frame() {
    // A swing: the body sways and the puppet leans with the rope.
    t += 1.0f / 60;
    body->SetPosition({std::sin(t) * 2, 1 + std::cos(t * 2) * 0.3f, 0});
    c.animator->SetFloat(Puppet::kCentrifugal, 0.5f + 0.5f * std::sin(t));
    scene->Frame(1.0 / 60);  // draws the frame and presents it
  }
};

struct Data {
  std::string folder = TempDataFolder();
  ShopInventory inv;
  CostumePieces pieces;
  DataDocument game;
  Data() {
    EngineLog::SetConsoleEnabled(false);
    Application::SetDataPath(folder);
    inv = ShopInventory::Load();
    pieces = CostumePieces::Load();
    game = DataDocument::Load("game.json");
  }
  ~Data() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  DataNode look() const { return game.root()["player"]["look"]; }
};

// The costume with the most pieces and the backpack with the most parts: the heaviest dressing.
const Costume& Heaviest(const ShopInventory& inv) {
  return *std::max_element(inv.costumes.begin(), inv.costumes.end(), [](const Costume& a, const Costume& b) {
    return a.attachments.size() < b.attachments.size();
  });
}
const Backpack& Bulkiest(const ShopInventory& inv) {
  return *std::max_element(inv.backpacks.begin(), inv.backpacks.end(), [](const Backpack& a, const Backpack& b) {
    return a.packModel.parts.size() < b.packModel.parts.size();
  });
}

void BM_RedressCached(benchmark::State& state) {
  Data data;
  World w(data.inv, data.pieces, data.look(), true);
  const Costume* costumes[] = {&data.inv.costumes[1], &data.inv.costumes[2]};
  const Backpack* packs[] = {&data.inv.backpacks[0], &data.inv.backpacks[1]};
  // Both outfits dressed a few times: every instance is in the caches and
  // every list has grown to its size.
  for (int i = 0; i < 8; ++i) {
    w.settings->SetCurrentCostume(costumes[i % 2]->Uid);
    w.settings->SetCurrentBackpack(packs[i % 2]->Uid);
    w.player->ApplyCostumeAndBackpack();
    w.scene->Frame(1.0 / 60);
  }
  int64_t allocs = 0, dresses = 0;
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.settings->SetCurrentCostume(costumes[i]->Uid);
    w.settings->SetCurrentBackpack(packs[i]->Uid);
    i = 1 - i;
    w.scene->Frame(1.0 / 60);  // as in the game, frames pass between two dressings
    state.ResumeTiming();
    const int64_t before = bench::HeapAllocations();
    w.player->ApplyCostumeAndBackpack();
    allocs += bench::HeapAllocations() - before;
    ++dresses;
  }
  state.counters["allocs_per_dress"] = static_cast<double>(allocs) / static_cast<double>(dresses);
}
BENCHMARK(BM_RedressCached)->Iterations(2000);

void BM_DressedFrameVsUndressed(benchmark::State& state) {
  Data data;
  World dressed(data.inv, data.pieces, data.look(), true);
  dressed.settings->SetCurrentCostume(Heaviest(data.inv).Uid);
  dressed.settings->SetCurrentBackpack(Bulkiest(data.inv).Uid);
  dressed.player->ApplyCostumeAndBackpack();
  World bare(data.inv, data.pieces, data.look(), false);
  for (int i = 0; i < 5; ++i) {  // warm up: buffers grown
    dressed.Frame();
    bare.Frame();
  }
  std::vector<double> ratios;
  double dressedNs = 0, bareNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    dressed.Frame();
    auto t1 = std::chrono::steady_clock::now();
    bare.Frame();
    auto t2 = std::chrono::steady_clock::now();
    const double a = std::chrono::duration<double, std::nano>(t1 - t0).count();
    const double b = std::chrono::duration<double, std::nano>(t2 - t1).count();
    dressedNs += a;
    bareNs += b;
    if (b > 0) ratios.push_back(a / b);
  }
  const auto n = static_cast<double>(state.iterations());
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
  state.counters["dressed_ns"] = dressedNs / n;
  state.counters["undressed_ns"] = bareNs / n;
  state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["dressed_triangles"] = static_cast<double>(dressed.rs->lastFrameStats().triangles);
  state.counters["undressed_triangles"] = static_cast<double>(bare.rs->lastFrameStats().triangles);
}
BENCHMARK(BM_DressedFrameVsUndressed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
