#pragma once
// Scene builders: each wires every component of one scene, as an editor would.

#include <string>

namespace qm {

class Engine;

// Builds the scene named by the launch options. Returns false with a reason.
bool BuildScene(Engine& engine, std::string& error);
// Whether --scene NAME names a scene, checked before anything starts.
bool SceneExists(const std::string& name);
std::string SceneNames();

bool BuildDemoScene(Engine& engine, std::string& error);
bool BuildShowcaseScene(Engine& engine, std::string& error);
// The course without a player, gliding along for screenshots of the layout.
bool BuildCourseScene(Engine& engine, std::string& error);
bool BuildPhysicsScene(Engine& engine, std::string& error);
bool BuildGameScene(Engine& engine, std::string& error);
// Every costume and backpack of the catalogue side by side.
bool BuildWardrobeScene(Engine& engine, std::string& error);

}  // namespace qm
