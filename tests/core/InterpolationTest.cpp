// Drawing between fixed steps, on a real scene: 60 frames a second over
// 50 steps a second.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Interpolation.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace qm {
namespace {

// Moves its object along x at a steady speed, in the fixed step only.
class Glider : public Component {
 public:
  float speed = 5;
  float jumpAtStep = -1, jumpTo = 0;
  int steps = 0;
  void FixedUpdate() override {
    ++steps;
    Vector3 p = transform().position();
    p.x = steps == jumpAtStep ? jumpTo : p.x + speed * scene().time().fixedDeltaTime();
    transform().SetPosition(p);
  }
};

class InterpolationTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.time().Reset(); }
  // The x drawn after each frame (what the renderer sees).
  std::vector<float> DrawnX(Transform& t, int frames) {
    std::vector<float> xs;
    for (int i = 0; i < frames; ++i) {
      scene.Frame(1.0 / 60.0);
      xs.push_back(t.position().x);
    }
    return xs;
  }
  Scene scene;
};

TEST_F(InterpolationTest, SteadyMotionIsDrawnEvenlyAndWithoutItSomeFramesRepeat) {
  SceneObject& smooth = scene.CreateObject("Smooth");
  smooth.AddComponent<Glider>();
  smooth.AddComponent<Interpolated>();
  SceneObject& plain = scene.CreateObject("Plain");
  plain.AddComponent<Glider>();
  std::vector<float> a, b;
  for (int i = 0; i < 120; ++i) {
    scene.Frame(1.0 / 60.0);
    a.push_back(smooth.transform().position().x);
    b.push_back(plain.transform().position().x);
  }
  int repeats = 0;
  for (size_t i = 10; i < a.size(); ++i) {
    // 5 units a second at 60 frames a second.
    EXPECT_NEAR(a[i] - a[i - 1], 5.0f / 60.0f, 1e-3f) << "frame " << i;
    if (b[i] == b[i - 1]) ++repeats;
  }
  EXPECT_GT(repeats, 10);  // one frame in six shows the last picture again
}

TEST_F(InterpolationTest, TheSimulationAlwaysSeesItsOwnPose) {
  SceneObject& smooth = scene.CreateObject("Smooth");
  auto& glider = smooth.AddComponent<Glider>();
  smooth.AddComponent<Interpolated>();
  // Watches the pose inside every step: it must be the glider's own.
  struct Watch : Component {
    Glider* g = nullptr;
    int executionOrder() const override { return -100; }
    void FixedUpdate() override {
      EXPECT_NEAR(transform().position().x, g->speed * scene().time().fixedDeltaTime() * static_cast<float>(g->steps),
                  1e-4f);
    }
  };
  smooth.AddComponent<Watch>().g = &glider;
  for (int i = 0; i < 100; ++i) scene.Frame(1.0 / 60.0);
  EXPECT_GT(glider.steps, 80);
}

TEST_F(InterpolationTest, AJumpOrAPlacementFromOutsideTheStepIsNotSmeared) {
  SceneObject& smooth = scene.CreateObject("Smooth");
  auto& glider = smooth.AddComponent<Glider>();
  glider.jumpAtStep = 30;
  glider.jumpTo = 500;  // a respawn far away
  smooth.AddComponent<Interpolated>();
  std::vector<float> xs = DrawnX(smooth.transform(), 60);
  for (float x : xs) EXPECT_TRUE(x < 4.0f || x >= 500.0f) << "drawn between the two places at " << x;

  // Placed by something other than the step (a reset between frames): it stays placed.
  smooth.transform().SetPosition({-20, 0, 0});
  scene.Frame(1.0 / 60.0);
  EXPECT_LT(smooth.transform().position().x, -19.0f);
  EXPECT_GT(smooth.transform().position().x, -21.0f);
}

TEST_F(InterpolationTest, ChildrenOnlyLeavesTheBodyWhereThePhysicsHasIt) {
  SceneObject& body = scene.CreateObject("Body");
  body.AddComponent<Glider>();
  body.AddComponent<Interpolated>().childrenOnly = true;
  SceneObject& look = scene.CreateObject("Look", &body.transform());
  look.transform().SetLocalPosition({0, 1, 0});
  std::vector<float> drawn;
  for (int i = 0; i < 60; ++i) {
    scene.Frame(1.0 / 60.0);
    const float steps = static_cast<float>(body.GetComponent<Glider>()->steps);
    // The body: exactly its simulated place.
    EXPECT_NEAR(body.transform().position().x, 5.0f * 0.02f * steps, 1e-4f);
    drawn.push_back(look.transform().position().x);
  }
  for (size_t i = 10; i < drawn.size(); ++i) EXPECT_NEAR(drawn[i] - drawn[i - 1], 5.0f / 60.0f, 1e-3f);
  // Between frames the child is back under its body.
  scene.RunFixedStep();
  EXPECT_NEAR(look.transform().localPosition().x, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace qm
