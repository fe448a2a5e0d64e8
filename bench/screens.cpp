// The screens in steady play: the cost of a frame of the whole UI (screen
// flow controller, HUD texts, layout and hit lists; drawn only in the last
// case) against a frame of an empty scene, and the heap allocations per frame
// once a run is under way (the aim is none).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "app/scenes/Screens.h"
#include "game/catalogue/ShopInventory.h"
#include "game/flow/Flurry.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/UiController.h"
#include "game/progress/SavedSettings.h"
#include "game/services/AdManager.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/Services.h"

#include "HeapCounter.h"

namespace qm {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Every screen of the game over a settings store and a game controller with
// no world: what the UI costs by itself.
struct Screens {
  std::string dir;
  ShopInventory inventory = ShopInventory::Load();
  Services services;
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  SavedSettings* settings = nullptr;
  GameController* game = nullptr;
  ScreenParts parts;

  AdManager* ads = nullptr;

  explicit Screens(bool drawn = false, bool withAds = false) {
    char tmpl[] = "/tmp/qm-bench-screens-XXXXXX";
    dir = mkdtemp(tmpl);
    Application::SetDataPath(dir);
    EngineLog::SetConsoleEnabled(false);
    services.prefs().SetInt(SavedSettings::Keys::GDPRAccept, 1);
    services.prefs().Save();
    scene->BeginLoad();
    settings = &scene->CreateObject("SavedSettings").AddComponent<SavedSettings>();
    settings->services = &services;
    settings->shopInventory = &inventory;
    game = &scene->CreateObject("GameController").AddComponent<GameController>();
    game->settings = settings;
    ScreenLinks links;
    links.game = game;
    links.settings = settings;
    if (withAds) {
      services.ads().Reset();
      services.ads().Configure({});
      ads = &scene->CreateObject("AdManager").AddComponent<AdManager>();
      ads->network = &services.ads();
      ads->settings = settings;
      links.adManager = ads;
      links.adSponsors = {"A SPONSOR\nAND ITS LINE"};
    }
    parts = BuildScreens(*scene, links);
    // The picture is the renderer's benchmark; this one measures the rest.
    RenderSystem::Ensure(*scene).drawEveryFrame = drawn;
    scene->EndLoad();
    Frames(120);
  }
  ~Screens() {
    scene.reset();
    services.ClosePrefs();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Frame(kFrame);
  }
};

void BM_EmptySceneFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.Frame(kFrame);
}
BENCHMARK(BM_EmptySceneFrame);

// The main screen, settled: the countdown ticks, nothing moves.
void BM_ScreensFrameOnMain(benchmark::State& state) {
  Screens s;
  for (auto _ : state) s.scene->Frame(kFrame);
}
BENCHMARK(BM_ScreensFrameOnMain);

// A run under way: distance and balance rewritten every frame, the balance
// pulsing now and then; allocations counted per frame after the warm-up.
void BM_ScreensFrameWhilePlaying(benchmark::State& state) {
  Screens s;
  s.game->OnIsPlaying();
  s.Frames(120);
  int64_t frames = 0;
  const int64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    if (++frames % 30 == 0) s.game->IncreaseScore(1);
    s.scene->Frame(kFrame);
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["screen_is_playing"] = s.parts.gameState->UiState() == GameStateManager::State::Playing;
}
BENCHMARK(BM_ScreensFrameWhilePlaying);

struct NoOne : IRewardAdCallback {
  void OnRewardSuccessful(InitiatorHandle, const std::string&) override {}
  void OnRewardUnsuccessful(InitiatorHandle, const std::string&) override {}
};

// The ad card up: the network advanced, the countdown ticking, nothing else;
// allocations per frame while it shows (the aim is none).
void BM_AdCardFrame(benchmark::State& state) {
  Screens s(false, true);
  NoOne nobody;
  if (!s.ads->WatchVideoForReward(&nobody, InitiatorHandle::Claim2xDiamondsButton, "")) {
    state.SkipWithError("no ad loaded");
    return;
  }
  s.Frames(30);
  int64_t frames = 0;
  const int64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    s.scene->Frame(kFrame);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["card_shown"] = s.ads->IsCurrentlyShowingAd();
}
BENCHMARK(BM_AdCardFrame)->Iterations(200);

// Diamonds in flight to the balance.
void BM_FlurryFrame(benchmark::State& state) {
  Screens s(false, true);
  s.parts.flurry->TriggerFlurry({540, 900, 0}, 10);
  s.Frames(25);  // past its delay: flying
  int64_t frames = 0;
  const int64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    s.scene->Frame(kFrame);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["flying"] = s.parts.flurry->gameObject().activeSelf();
}
BENCHMARK(BM_FlurryFrame)->Iterations(40);

// For scale: the same main-screen frame with the UI drawn (software, headless).
void BM_ScreensFrameOnMainDrawn(benchmark::State& state) {
  Screens s(true);
  for (auto _ : state) s.scene->Frame(kFrame);
}
BENCHMARK(BM_ScreensFrameOnMainDrawn);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
