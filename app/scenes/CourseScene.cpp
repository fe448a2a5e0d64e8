// --scene course: the course without a player, for looking at what the
// generator lays out. A point glides along it at a steady height and speed,
// the spawn regions and a camera framed as the game's follow it, so a
// screenshot at game time T shows the course at T x speed x the distance scale in metres.
//
//   QM_COURSE_MODE   MainMode (default), EasyMission, MediumMission, HardMission
//   QM_COURSE_SPEED  world units per second (default 25)
//   QM_COURSE_SEED   mission seed for mission levels (default 1234)
//   QM_COURSE_BACK   camera distance from the course (default: the game's framing)
//
//   quillmere --headless --scene course --seconds 81 --screenshot at400m.png@80

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/Scenes.h"
#include "app/scenes/SceneParts.h"
#include "game/ExecutionOrder.h"
#include "game/level/DiamondPool.h"
#include "game/level/Level.h"
#include "game/level/LevelBlock.h"
#include "game/level/LevelCatalog.h"
#include "game/level/LevelFactory.h"
#include "game/progress/SavedSettings.h"
#include "platform/app/Engine.h"
#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Camera.h"
#include "platform/services/Services.h"

namespace qm {

namespace {

class Glide : public Component {
 public:
  float speed = 25;
  float height = 2;
  float metresPerUnit = kDefaultDistanceScale;
  Level* level = nullptr;
  // Before the level: the regions it reads have moved for this frame.
  int executionOrder() const override { return ExecutionOrder::CourseGlide; }
  void Update() override {
    transform().SetPosition({scene().time().time() * speed, height, 0});
    if (!level) return;
    level->UpdateLevel();
    // Says where each block goes, so that screenshots can be timed on it.
    for (LevelBlock* b : level->enabledBlocks()) {
      float x = b->transform().position().x;
      if (x < _logged) continue;
      _logged = x + 0.01f;
      EngineLog::Info(
          Str("course: ", b->gameObject().name, " at ", x * metresPerUnit, " m (x ", x, ", t ", x / speed, " s)"));
    }
  }

 private:
  float _logged = -1;
};

// Keeps the camera framed on the glide point as the game's camera frames the player.
class Frame : public Component {
 public:
  Transform* target = nullptr;
  Vector3 framing;
  void LateUpdate() override {
    if (target) transform().SetPosition({target->position().x + framing.x, framing.y, framing.z});
  }
};

Level::LevelMode ModeFromEnv() {
  const char* m = std::getenv("QM_COURSE_MODE");
  std::string s = m ? m : "MainMode";
  if (s == "EasyMission") return Level::LevelMode::EasyMission;
  if (s == "MediumMission") return Level::LevelMode::MediumMission;
  if (s == "HardMission") return Level::LevelMode::HardMission;
  return Level::LevelMode::MainMode;
}

float FloatFromEnv(const char* name, float def) {
  const char* v = std::getenv(name);
  return v ? static_cast<float>(std::atof(v)) : def;
}

}  // namespace

bool BuildCourseScene(Engine& engine, std::string& error) {
  Scene& scene = engine.scene();
  SceneAssets& assets = SceneAssets::Create(scene);
  DataNode game = assets.Keep(DataDocument::Load("game.json"));
  DataNode cam = assets.Keep(DataDocument::Load("camera.json"))["camera"];
  if (!SetUpPlatform(engine, error)) return false;
  scene.AddSystem<PhysicsWorld2D>();

  assets.levels = LevelCatalog::Load();
  assets.levels->materials->waterLine = game["water"].FloatIn("y", -1000, 1000);
  const Level::LevelMode mode = ModeFromEnv();
  // A mission's course comes from the stored mission seed.
  auto& settings = scene.CreateObject("SavedSettings").AddComponent<SavedSettings>();
  settings.services = &engine.services();
  settings.SetIntSetting(SavedSettings::Keys::DailyMissionSeed, static_cast<int>(FloatFromEnv("QM_COURSE_SEED", 1234)));

  SceneObject& glider = scene.CreateObject("Glide");
  auto& glide = glider.AddComponent<Glide>();
  glide.speed = FloatFromEnv("QM_COURSE_SPEED", 25);
  glide.metresPerUnit = game["game"].FloatIn("distanceScale", 0.0001f, 100.0f);
  DiamondPool& diamonds = LevelFactory::BuildDiamondPool(scene, *assets.levels);
  Level& level = LevelFactory::Build(scene, mode, {nullptr, &settings, &diamonds, &glider.transform()}, *assets.levels);
  glide.level = &level;
  BuildWater(scene, game["water"], glider.transform(), level.waterColour);

  SceneObject& camObject = scene.CreateObject("Main Camera");
  camObject.tag = "MainCamera";
  auto& camera = camObject.AddComponent<Camera>();
  camera.fieldOfView = cam.Float("fieldOfView");
  camera.nearClipPlane = cam.Float("nearClip");
  camera.farClipPlane = cam.Float("farClip");
  camera.clearColor = cam["clearColor"].asColor();
  auto& frame = camObject.AddComponent<Frame>();
  frame.target = &glider.transform();
  frame.framing = cam["framing"].asVector3();
  frame.framing.y = glide.height + cam.Float("height");
  // Further back shows a few blocks at once.
  frame.framing.z = -std::abs(FloatFromEnv("QM_COURSE_BACK", -frame.framing.z));
  BuildScenery(scene, assets, glider.transform(), camera, glide.metresPerUnit);
  EngineLog::Info(Str("Course scene: ", level.gameObject().name, " at ", glide.speed, " units a second"));
  return true;
}

}  // namespace qm
