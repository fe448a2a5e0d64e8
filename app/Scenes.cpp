#include "app/Scenes.h"

#include "platform/app/Engine.h"

namespace qm {

bool BuildScene(Engine& engine, std::string& error) {
  const std::string& name = engine.options().scene;
  if (name == "game" || name == "demo") return BuildDemoScene(engine, error);
  error = "unknown scene '" + name + "' (known: game, demo)";
  return false;
}

}  // namespace qm
