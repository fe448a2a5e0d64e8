// A small scene that exercises the engine loop: objects drift and turn,
// an engine routine re-scatters them, a stepped routine counts fixed steps.

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/Scenes.h"
#include "platform/app/Engine.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace qm {

namespace {

// Moves by its own velocity and turn rate in fixed steps. Both are per second, so a spin of 90
// turns the object a quarter round each second.
class Drifter : public Component {
 public:
  Vector3 velocity;
  float spin = 0;
  void FixedUpdate() override {
    transform().SetPosition(transform().position() + velocity * scene().time().deltaTime());
    transform().Rotate({0, 0, spin * scene().time().deltaTime()});
  }
};

class Scatterer : public Component {
 public:
  std::vector<Drifter*> drifters;
  int scatters = 0;
  int64_t steps = 0;
  void Start() override {
    StartRoutine(ScatterEvery(1.7f));
    scene().scheduler().Run(CountSteps());
  }
  // The first pass comes before the first wait, so the objects are spread out as soon as the
  // routine runs and `scatters` is already 1 during the first 1.7 seconds.
  Routine ScatterEvery(float seconds) {
    for (;;) {
      for (Drifter* d : drifters) {
        Random& random = scene().random();
        d->transform().SetPosition({random.Range(-5.0f, 5.0f), random.Range(-8.0f, 8.0f), 0});
        d->velocity = {random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), 0};
        d->spin = random.Range(-90.0f, 90.0f);
      }
      ++scatters;
      co_await WaitSeconds{seconds};
    }
  }
  // Runs on the scene's scheduler, which BuildDemoScene sets to the fixed-step phase; in another
  // phase the count would no longer be of fixed steps.
  Routine CountSteps() {
    for (;;) {
      ++steps;
      co_await NextStep{};
    }
  }
};

}  // namespace

bool BuildDemoScene(Engine& engine, std::string&) {
  Scene& scene = engine.scene();
  scene.scheduler().SetPhase(StepScheduler::Phase::FixedStep);
  scene.time().SetTargetFrameRate(60);
  SceneObject& root = scene.CreateObject("Demo");
  auto& scatterer = root.AddComponent<Scatterer>();
  for (int i = 0; i < 50; ++i) {
    SceneObject& o = scene.CreateObject("Drifter" + std::to_string(i), &root.transform());
    scatterer.drifters.push_back(&o.AddComponent<Drifter>());
  }
  // The summary is asked for later and reads the live counters through this reference, so the
  // Scatterer must still exist then.
  engine.AddSummary([&scatterer] {
    nlohmann::json j;
    j["demo"] = {{"objects", scatterer.drifters.size()}, {"scatters", scatterer.scatters}, {"steps", scatterer.steps}};
    return j.dump();
  });
  EngineLog::Info("Demo scene: 50 drifting objects, re-scattered every 1.7 s");
  return true;
}

}  // namespace qm
