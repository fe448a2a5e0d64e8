// The changing room's cost in the whole game, drawn offscreen at the screen's
// size: frames in the shop (the room camera filming into its texture, the
// avatar and the tiles' pictures shown) against frames on the main screen
// (the course only), in blocks taken turn about in one run (the aim is at
// most 1.5x); and whether opening the shop again builds any picture again
// (the aim is no).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "app/scenes/ChangingRoomParts.h"
#include "game/flow/GameStateManager.h"
#include "game/progress/SavedSettings.h"
#include "platform/app/Engine.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace qm {
namespace {

struct Game {
  std::string dir;
  std::unique_ptr<Engine> engine;
  GameStateManager* gsm = nullptr;
  ShopIcons* icons = nullptr;

  Game() {
    char tmpl[] = "/tmp/qm-bench-room-XXXXXX";
    dir = mkdtemp(tmpl);
    EngineLog::SetConsoleEnabled(false);
    // An earlier session accepted the consent: the game opens on the main screen.
    Application::SetDataPath(dir);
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
    std::string error;
    if (!engine->ok() || !BuildGameScene(*engine, error)) std::fprintf(stderr, "no game: %s\n", error.c_str());
    engine->scene().EndLoad();
    RenderSystem::Ensure(engine->scene()).drawEveryFrame = true;
    gsm = engine->scene().FindComponent<GameStateManager>(true);
    icons = engine->scene().FindComponent<ShopIcons>(true);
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
};

void BM_ShopFrameVsGameFrame(benchmark::State& state) {
  Game g;
  std::vector<double> ratios;
  double shopNs = 0, mainNs = 0, roomOffNs = 0;
  int opened = 0;
  size_t objectsAfterFirstOpening = 0;
  for (auto _ : state) {
    const double onMain = g.TimedFrames(30);
    state.counters["main_triangles"] = RenderSystem::Ensure(g.engine->scene()).lastFrameStats().triangles;
    state.counters["main_draw_calls"] = RenderSystem::Ensure(g.engine->scene()).lastFrameStats().drawCalls;
    g.gsm->OnShopButtonPressed();
    g.Frames(60);  // the fade in
    if (++opened == 1) objectsAfterFirstOpening = g.engine->scene().objectCount();
    const double inShop = g.TimedFrames(30);
    // The same shop frame with the room camera off: the room's own share.
    Camera* roomCam = nullptr;
    for (Camera* c : RenderSystem::Ensure(g.engine->scene()).cameras())
      if (c->targetTexture) roomCam = c;
    if (roomCam) roomCam->SetEnabled(false);
    roomOffNs += g.TimedFrames(30);
    if (roomCam) roomCam->SetEnabled(true);
    g.gsm->OnBackButtonPressed();
    g.Frames(60);  // the fade out
    mainNs += onMain;
    shopNs += inShop;
    ratios.push_back(inShop / onMain);
  }
  const auto n = static_cast<double>(state.iterations());
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
  state.counters["shop_frame_ns"] = shopNs / n;
  state.counters["game_frame_ns"] = mainNs / n;
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["shop_openings"] = opened;
  state.counters["shop_frame_without_room_ns"] = roomOffNs / n;
  state.counters["icon_builds"] = g.icons ? g.icons->builds() : -1;
  state.counters["objects_added_after_first_opening"] =
      static_cast<double>(g.engine->scene().objectCount()) - static_cast<double>(objectsAfterFirstOpening);
}
BENCHMARK(BM_ShopFrameVsGameFrame)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
