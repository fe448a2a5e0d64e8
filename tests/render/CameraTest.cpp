#include <cmath>

#include "RenderTestSupport.h"
#include "platform/render/RenderTexture.h"

namespace qm::test {

using CameraProjection = RenderFixture;

// Hand-worked: a camera at the origin looking down +z on a 1080x1920 screen.
// x = (px / (z tan(fov/2) aspect) / 2 + 1/2) W, y = (py / (z tan(fov/2)) / 2 + 1/2) H.
TEST_F(CameraProjection, WorldToScreenPointMatchesHandValuesForTwoFieldsOfView) {
  Screen::SetSize(1080, 1920);
  Camera& cam = MakeCamera();
  struct Case {
    float fov;
    Vector3 world, screen;
  } cases[] = {
      {60, {1, 2, 10}, {706.277f, 1292.554f, 10}},
      {90, {1, 2, 10}, {636.000f, 1152.000f, 10}},
      {60, {0, 0, 5}, {540, 960, 5}},
      {90, {-4, -3, 4}, {-420.0f, 240.0f, 4}},  // off screen to the left: still projected
  };
  for (const Case& c : cases) {
    cam.fieldOfView = c.fov;
    Vector3 s = cam.WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 0.01f) << "fov " << c.fov;
    EXPECT_NEAR(s.y, c.screen.y, 0.01f) << "fov " << c.fov;
    EXPECT_NEAR(s.z, c.screen.z, 1e-4f) << "fov " << c.fov;
    Vector3 back = cam.ScreenToWorldPoint(s);
    EXPECT_NEAR(back.x, c.world.x, 1e-3f);
    EXPECT_NEAR(back.y, c.world.y, 1e-3f);
    EXPECT_NEAR(back.z, c.world.z, 1e-3f);
  }
}

TEST_F(CameraProjection, FollowsTheCameraPlacementAndTarget) {
  Screen::SetSize(1080, 1920);
  Camera& cam = MakeCamera();
  // Turned to look down +x from (5, 0, -10): a point 10 ahead is the centre.
  cam.transform().SetPosition({5, 0, -10});
  cam.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  Vector3 s = cam.WorldToScreenPoint({15, 0, -10});
  EXPECT_NEAR(s.x, 540, 0.01f);
  EXPECT_NEAR(s.y, 960, 0.01f);
  EXPECT_NEAR(s.z, 10, 1e-4f);
  // Behind the camera the distance is negative.
  EXPECT_LT(cam.WorldToScreenPoint({0, 0, -10}).z, 0);

  // A render texture target has its own size and aspect.
  RenderTexture rt(200, 100);
  cam.targetTexture = &rt;
  EXPECT_EQ(cam.pixelWidth(), 200);
  EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
  s = cam.WorldToScreenPoint({15, 0, -10});
  EXPECT_NEAR(s.x, 100, 0.01f);
  EXPECT_NEAR(s.y, 50, 0.01f);
}

TEST_F(CameraProjection, MainIsTheLiveTaggedCamera) {
  Camera& untagged = MakeCamera();
  untagged.gameObject().tag = "Untagged";
  EXPECT_EQ(Camera::main(*scene), nullptr);
  Camera& tagged = MakeCamera();
  EXPECT_EQ(Camera::main(*scene), &tagged);
  tagged.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(*scene), nullptr);
}

}  // namespace qm::test
