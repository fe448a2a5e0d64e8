// The aiming reticle stays over the world point the camera sees.

#include <gtest/gtest.h>

#include "game/player/HookTargetIndicator.h"
#include "game/player/RopeRig.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace qm {
namespace {

class ReticleTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    Screen::SetSize(540, 960);
    UiSystem::Ensure(scene);
    SceneObject& camObj = scene.CreateObject("Main Camera");
    camObj.tag = "MainCamera";
    camObj.transform().SetPosition({3, 2, -15});
    cam = &camObj.AddComponent<Camera>();

    SceneObject& canvasObj = scene.CreateObject("Canvas");
    canvasObj.AddComponent<RectTransform>();
    canvasObj.AddComponent<Canvas>();
    // With a scaler the canvas is not in screen pixels; the reticle must still sit on the point.
    if (GetParam()) canvasObj.AddComponent<CanvasScaler>();
    reticle = &BuildHookReticle(scene, canvasObj.transform());
    reticle->gameObject().SetActive(true);
    scene.Frame(1.0 / 60.0);
  }
  void TearDown() override { Screen::SetSize(1080, 1920); }

  Scene scene;
  Camera* cam = nullptr;
  HookTargetIndicator* reticle = nullptr;
};

TEST_P(ReticleTest, SitsOnTheProjectedPoint) {
  for (Vector3 wp : {Vector3(3, 2, 0), Vector3(5.5f, 7.25f, 0), Vector3(-1, -3, 0)}) {
    reticle->SetWorldPos(wp);
    const Vector3 sp = cam->WorldToScreenPoint(wp);
    const Vector3 at = reticle->rect->position();
    EXPECT_NEAR(at.x, sp.x, 0.01f);
    EXPECT_NEAR(at.y, sp.y, 0.01f);
  }
  // The centre of the screen for the point straight ahead of the camera.
  reticle->SetWorldPos({3, 2, 0});
  EXPECT_NEAR(reticle->rect->position().x, 270.0f, 0.01f);
  EXPECT_NEAR(reticle->rect->position().y, 480.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Canvas, ReticleTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "scaled" : "pixels"; });

}  // namespace
}  // namespace qm
