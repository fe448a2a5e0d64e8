// A menu left alone is shown at half the rate; input brings every frame back
// at once, and a frame left out is drawn when a picture is asked for.

#include <gtest/gtest.h>

#include <string>

#include "game/flow/IdleDrawRate.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"

namespace qm {
namespace {

TEST(IdleDrawRate, QuietMenusShowEveryOtherFrameUntilTheNextInput) {
  Input::Reset();
  Scene scene;
  RenderSystem& rs = RenderSystem::Ensure(scene);
  std::string error;
  ASSERT_TRUE(rs.OpenOffscreen(32, 32, error)) << error;
  rs.drawEveryFrame = true;
  scene.CreateObject("Idle").AddComponent<IdleDrawRate>().quietSeconds = 1.0f;
  auto shown = [&](int frames) {
    int n = 0;
    for (int i = 0; i < frames; ++i) {
      Input::BeginFrame();
      scene.Frame(0.1);
      n += rs.presentedThisFrame();
    }
    return n;
  };
  EXPECT_EQ(shown(10), 10) << "every frame while the player may still be looking for a button";
  EXPECT_EQ(shown(10), 5);
  Input::Push({PointerEvent::Type::Move, PointerEvent::Source::Mouse, {3, 3}, 0});
  scene.Frame(0.1);
  EXPECT_EQ(rs.frameInterval, 1) << "the pointer moved";
  EXPECT_EQ(shown(9), 9);
  EXPECT_EQ(shown(10), 5);
  Input::Reset();
}

}  // namespace
}  // namespace qm
