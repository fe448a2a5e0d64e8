// Per-frame and per-step calls go by the declared order of each class, ties
// in creation order, whatever the order the objects were made in.

#include "CoreTestSupport.h"
#include "game/ExecutionOrder.h"

namespace qm::test {
namespace {

using Calls = std::vector<std::string>;

class ExecutionOrderTest : public CoreTest {};

using Settings = OrderedRecorder<ExecutionOrder::SavedSettings>;
using Player = OrderedRecorder<ExecutionOrder::PlayerController2D>;
using Camera = OrderedRecorder<ExecutionOrder::Dolly>;
using Controller = OrderedRecorder<ExecutionOrder::GameController>;

TEST_F(ExecutionOrderTest, CallsFollowTheDeclaredOrderAcrossTypesThenCreationOrder) {
  Scene scene;
  // Made in an order that is wrong on purpose, spread over several objects.
  SceneObject& a = scene.CreateObject("A");
  AddRecorder<Controller>(a, "controller");
  AddRecorder(a, "plain1");
  SceneObject& b = scene.CreateObject("B", &a.transform());
  AddRecorder<Camera>(b, "camera");
  AddRecorder<Player>(b, "player");
  SceneObject& c = scene.CreateObject("C");
  AddRecorder(c, "plain2");
  AddRecorder<Settings>(c, "settings");
  const Calls expected{"settings", "player", "camera", "controller", "plain1", "plain2"};

  Frames(scene, 2);
  for (const char* call : {"Start", "FixedUpdate", "Update", "LateUpdate"}) {
    Calls seen;
    for (auto& e : Journal())
      if (e.ends_with(std::string(".") + call)) seen.push_back(e.substr(0, e.find('.')));
    Calls twice = call == std::string("Start") ? expected : Calls{};
    if (twice.empty())
      for (int i = 0; i < 2; ++i) twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(seen, twice) << call;
  }
}

TEST_F(ExecutionOrderTest, ALateComerTakesItsPlaceInTheOrder) {
  Scene scene;
  SceneObject& o = scene.CreateObject("O");
  AddRecorder<Controller>(o, "controller");
  AddRecorder(o, "plain");
  Frames(scene, 1);
  AddRecorder<Settings>(o, "settings");
  Journal().clear();
  Frames(scene, 1);
  EXPECT_EQ(JournalOf("settings.Start").size(), 1u);
  Calls updates;
  for (auto& e : Journal())
    if (e.ends_with(".Update")) updates.push_back(e);
  EXPECT_EQ(updates, (Calls{"settings.Update", "controller.Update", "plain.Update"}));
}

}  // namespace
}  // namespace qm::test
