#include "PhysicsFixture.h"

namespace qm::test {
namespace {

class JointTest : public PhysicsTest {
 protected:
  // A player-like body hooked to a world point, as the rope controller does it.
  DistanceJoint2D& Hook(Body2D& b, Vector2 worldPoint, float distance, Vector2 anchor = {}) {
    auto& j = b.gameObject().AddComponent<DistanceJoint2D>();
    j.SetEnableCollision(true);
    j.SetAutoConfigureDistance(false);
    j.SetAutoConfigureConnectedAnchor(false);
    j.SetConnectedAnchor(worldPoint);
    j.SetAnchor(anchor);
    j.SetDistance(distance);
    return j;
  }
};

TEST_F(JointTest, PendulumKeepsItsLengthForTenSeconds) {
  Body2D& bob = Ball("bob", {4, 0}, 0.25f);
  DistanceJoint2D& j = Hook(bob, {0, 0}, 4);
  float lowest = 0, highest = -10;
  for (int i = 0; i < 500; ++i) {
    Steps(1);
    float len = (bob.position() - Vector2{0, 0}).magnitude();
    ASSERT_NEAR(len, 4, 0.01f) << "after step " << i;
    lowest = std::min(lowest, bob.position().y);
    highest = std::max(highest, bob.position().y);
  }
  EXPECT_NEAR(lowest, -4, 0.02f);  // it swings through the bottom
  EXPECT_GT(highest, -0.2f);       // and back up near the start height
  EXPECT_FLOAT_EQ(j.distance(), 4);
  EXPECT_TRUE(j.isBuilt());
}

TEST_F(JointTest, ShorteningEveryStepPullsTheBodyUpTheRope) {
  Body2D& bob = Ball("bob", {0, -6}, 0.25f);
  DistanceJoint2D& j = Hook(bob, {0, 0}, 6);
  Steps(1);
  float len = 6;
  for (int i = 0; i < 100; ++i) {
    len = std::max(2.0f, len - 5.0f * 0.02f);  // 5 units a second, never below 2
    j.SetDistance(len);
    Steps(1);
  }
  EXPECT_NEAR(bob.position().y, -2, 0.02f);
  EXPECT_NEAR(bob.position().x, 0, 0.02f);
}

TEST_F(JointTest, AnchorOnTheBodyAndAutoConfiguration) {
  world->SetGravity({0, 0});
  Body2D& b = Ball("b", {3, 4});
  // Off-centre anchor, explicit values.
  DistanceJoint2D& manual = Hook(b, {3, 10}, 5, {0, 0.5f});
  Steps(1);
  EXPECT_NEAR((manual.worldAnchor() - Vector2{3, 10}).magnitude(), 5, 1e-3f);
  scene->DestroyImmediate(manual);

  // Auto: the connected anchor is where the anchor is, the distance what it is.
  Body2D& c = Ball("c", {0, 0});
  auto& autoJ = c.gameObject().AddComponent<DistanceJoint2D>();
  autoJ.SetAnchor({1, 0});
  Steps(1);
  EXPECT_EQ(autoJ.connectedAnchor(), Vector2(1, 0));
  autoJ.SetAutoConfigureConnectedAnchor(false);
  autoJ.SetConnectedAnchor({1, 3});
  Steps(1);
  EXPECT_NEAR(autoJ.distance(), 3, 1e-4f);
}

TEST_F(JointTest, MaxDistanceOnlyGoesSlack) {
  Body2D& bob = Ball("bob", {0, -1}, 0.25f);
  DistanceJoint2D& j = Hook(bob, {0, 0}, 3);
  j.SetMaxDistanceOnly(true);
  Steps(10);
  EXPECT_LT(bob.position().y, -1.1f);  // falls freely inside the rope's reach
  Steps(100);
  EXPECT_NEAR(bob.position().y, -3, 0.02f);
}

TEST_F(JointTest, DestroyingTheJointLetsGoAndTheReleasePullActsOnce) {
  Body2D& bob = Ball("bob", {0, -4}, 0.25f);
  DistanceJoint2D& j = Hook(bob, {0, 0}, 4);
  Steps(20);
  EXPECT_NEAR(bob.position().y, -4, 0.01f);
  // Release as the controller does: a pull along the rope, then the joint goes.
  bob.AddForce({0, 500});
  scene->DestroyImmediate(j);
  EXPECT_EQ(bob.gameObject().GetComponent<DistanceJoint2D>(), nullptr);
  Steps(1);
  EXPECT_NEAR(bob.velocity().y, 500 * 0.02f / bob.mass() - 9.81f * 0.02f, 1e-3f);
  Steps(30);
  EXPECT_GT(bob.position().y, -4);
}

TEST_F(JointTest, JointWithoutBodyReportsAndHoldsNothing) {
  SceneObject& o = Object("lonely", {0, 0});
  auto& j = o.AddComponent<DistanceJoint2D>();
  Steps(2);
  EXPECT_FALSE(j.isBuilt());
  EXPECT_EQ(EngineLog::CountRecent("DistanceJoint2D on 'lonely' has no Body2D on its object: it holds nothing"), 1);
}

TEST_F(JointTest, DestroyingTheBodyOrObjectUnderAJointIsSafe) {
  Body2D& a = Ball("a", {0, -4});
  DistanceJoint2D& ja = Hook(a, {0, 0}, 4);
  Body2D& b = Ball("b", {5, -4});
  Hook(b, {5, 0}, 4);
  Steps(2);
  scene->DestroyImmediate(a);  // the body goes first, the joint after it
  Steps(2);
  EXPECT_FALSE(ja.isBuilt());
  scene->DestroyImmediate(b.gameObject());
  Steps(2);
  EXPECT_EQ(world->bodyCount(), 0u);
}

}  // namespace
}  // namespace qm::test
