// The hint stands in the world near the start: on a narrow window it shrinks
// and slides along its line to stay whole on screen; on a wide one it keeps
// its size and place.

#include <gtest/gtest.h>

#include <cmath>

#include "game/flow/Tutorial.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/WorldText.h"

namespace qm {
namespace {

struct Placed {
  float fontSize, left, right, viewWidth;
};

Placed HintIn(int width, int height) {
  Scene scene;
  RenderTexture target(width, height, 16);
  SceneObject& eye = scene.CreateObject("Eye");
  eye.tag = "MainCamera";
  auto& cam = eye.AddComponent<Camera>();
  cam.fieldOfView = 40;
  cam.targetTexture = &target;
  SceneObject& holder = scene.CreateObject("Tutorial");
  holder.transform().SetPosition({3.5f, 0, 15});  // right of the view's middle, as at the start
  SceneObject& hint = scene.CreateObject("Hint", &holder.transform());
  auto& text = hint.AddComponent<WorldText>();
  text.fontSize = 0.9f;
  text.SetText("HOLD TO SWING");
  auto& tutorial = hint.AddComponent<Tutorial>();
  tutorial.tutText = &text;
  scene.Frame(1.0 / 60);
  const float viewWidth = 2.0f * 15 * std::tan(20 * Mathf::Deg2Rad) * cam.aspect();
  const float x = hint.transform().position().x, half = text.size().x * 0.5f;
  return {text.fontSize, x - half, x + half, viewWidth};
}

TEST(TutorialHint, ANarrowWindowShowsItWholeAndAWideOneAsPlaced) {
  const Placed narrow = HintIn(380, 1000);
  EXPECT_LT(narrow.fontSize, 0.9f);
  EXPECT_GE(narrow.left, -narrow.viewWidth * 0.5f);
  EXPECT_LE(narrow.right, narrow.viewWidth * 0.5f);
  EXPECT_LE(narrow.right - narrow.left, narrow.viewWidth * 0.881f);

  const Placed wide = HintIn(1600, 1000);
  EXPECT_FLOAT_EQ(wide.fontSize, 0.9f);
  EXPECT_NEAR((wide.left + wide.right) * 0.5f, 3.5f, 1e-4f);
}

}  // namespace
}  // namespace qm
