/*
 * Looks scenes up by name in one table shared by the validity check, the list of known names and
 * the build, so a scene added there is known to all three at once.
 */
#include "app/Scenes.h"

#include "app/PhysicsDebugOverlay.h"
#include "platform/app/Engine.h"

namespace qm {

namespace {
struct SceneEntry {
  const char* name;
  bool (*build)(Engine&, std::string&);
};
constexpr SceneEntry kScenes[] = {
    {"game", BuildGameScene},       {"demo", BuildDemoScene},     {"showcase", BuildShowcaseScene},
    {"physics", BuildPhysicsScene}, {"course", BuildCourseScene}, {"wardrobe", BuildWardrobeScene},
};
}  // namespace

bool SceneExists(const std::string& name) {
  for (const auto& s : kScenes)
    if (name == s.name) return true;
  return false;
}

std::string SceneNames() {
  std::string names;
  for (const auto& s : kScenes) names += (names.empty() ? "" : ", ") + std::string(s.name);
  return names;
}

bool BuildScene(Engine& engine, std::string& error) {
  const std::string& name = engine.options().scene;
  for (const auto& s : kScenes)
    if (name == s.name) {
      if (!s.build(engine, error)) return false;
      // Attached only after the builder succeeds, so a failed build gets no overlay.
      if (engine.options().debugPhysics) PhysicsDebugOverlay::Attach(engine.scene());
      return true;
    }
  // main turns unknown names away through SceneExists before it makes the engine; this answers a
  // caller that has not checked.
  error = "unknown scene '" + name + "' (known: " + SceneNames() + ")";
  return false;
}

}  // namespace qm
