/*
 * Checks how a body and its object's transform drive each other over fixed steps of 0.02 s:
 * forces, constraints, teleports, body types, and colliders that gain or lose a body. The tests
 * create objects, set the body up, step the scene and compare the outcome with numbers worked out
 * by hand. Gravity is switched off where it would blur the quantity being measured. Two groups run
 * one test over a table of cases.
 */
#include "PhysicsFixture.h"

namespace qm::test {
namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, FallsUnderGravityAndWritesBackPositionKeepingZ) {
  SceneObject& o = Object("ball", {0, 10});
  // Object places things at z 0, so the depth is set again here; the simulation is flat and has to
  // leave the 3.5 alone.
  o.transform().SetPosition({0, 10, 3.5f});
  Body2D& b = o.AddComponent<Body2D>();
  o.AddComponent<CircleCollider2D>(0.5f);
  Steps(50);  // one second
  Vector3 p = o.transform().position();
  // Semi-implicit Euler: y drops by g * dt^2 * n(n+1)/2.
  float expected = 10 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2;
  // 50 steps give a drop of 9.81 * 0.0004 * 1275 = 5.003, so y ends near 4.997. The exact parabola
  // would end at 5.095, well outside the tolerance.
  EXPECT_NEAR(p.y, expected, 1e-3f);
  EXPECT_FLOAT_EQ(p.z, 3.5f);
  EXPECT_NEAR(b.velocity().y, -9.81f, 1e-3f);
}

// A continuous force or torque added once changes the velocity by F dt / m
// in the next step and not at all in the steps after.
struct OneStepCase {
  const char* name;
  Vector2 force;
  float torque;
};
class ForceForOneStep : public BodyTest, public ::testing::WithParamInterface<OneStepCase> {};

TEST_P(ForceForOneStep, ActsDuringTheNextStepOnly) {
  world->SetGravity({0, 0});
  Body2D& b = Ball("ball", {0, 0});
  b.SetMass(2);
  // Drag would slow the spin during the five later steps and break the last check.
  b.SetAngularDrag(0);
  Steps(1);
  b.AddForce(GetParam().force);
  b.AddTorque(GetParam().torque);
  Steps(1);
  Vector2 v1 = b.velocity();
  float w1 = b.angularVelocity();
  // For "push" this is 100 * 0.02 / 2 = 1. If the force stayed on, the five steps further down
  // would raise it to 6.
  EXPECT_NEAR(v1.x, GetParam().force.x * 0.02f / 2, 1e-5f);
  EXPECT_NEAR(v1.y, GetParam().force.y * 0.02f / 2, 1e-5f);
  // The moment of inertia is not worked out here, so a torque only has to produce some spin.
  if (GetParam().torque != 0) {
    EXPECT_NE(w1, 0);
  }
  Steps(5);
  EXPECT_NEAR(b.velocity().x, v1.x, 1e-6f);
  EXPECT_NEAR(b.velocity().y, v1.y, 1e-6f);
  EXPECT_NEAR(b.angularVelocity(), w1, 1e-4f);
}

// The case name becomes the end of the test name, so it has to be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ForceForOneStep,
                         ::testing::Values(OneStepCase{"push", {100, 0}, 0}, OneStepCase{"lift", {0, 50}, 0},
                                           OneStepCase{"spin", {0, 0}, -200}, OneStepCase{"both", {-30, 20}, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, TorqueTurnsClockwiseWhenNegativeAndTurnsTheTransform) {
  world->SetGravity({0, 0});
  Body2D& b = Ball("ball", {0, 0});
  b.SetAngularDrag(0);
  b.AddTorque(-200);
  Steps(1);
  EXPECT_LT(b.angularVelocity(), 0);
  Steps(3);
  // The two angles may differ by whole turns, so the transform's is first brought into the signed
  // range: 350 becomes -10.
  EXPECT_NEAR(Mathf::DeltaAngle(0, b.gameObject().transform().eulerAngles().z), b.rotation(), 1e-2f);
}

// Frozen axes hold against gravity, a push and a collision.
struct FreezeCase {
  const char* name;
  Body2D::Constraints constraints;
  // The expected outcome per axis; false means that the axis must visibly move, not merely that it
  // may.
  bool xHeld, yHeld, turnHeld;
};
class Freeze : public BodyTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(Freeze, HoldsOnlyTheFrozenAxes) {
  const FreezeCase& c = GetParam();
  // A slope under the ball makes it want to roll, slide and fall.
  SceneObject& slope = Object("slope", {0, -1.2f});
  // Turned by -20 the slab drops towards the right, the way the velocity and the push below also
  // point.
  slope.transform().SetEulerAngles({0, 0, -20});
  slope.AddComponent<BoxCollider2D>(Vector2{20, 1});
  Body2D& b = Ball("ball", {0, 0.5f});
  b.SetConstraints(c.constraints);
  // Set after the constraints, so a frozen axis has to hold against a given velocity too, not just
  // against forces.
  b.SetVelocity({3, 2});
  b.SetAngularVelocity(90);
  b.AddForce({40, 0});
  Steps(100);
  Vector2 p = b.position();
  // Comparing two booleans tests both directions: with FreezePositionX, x must stay within 0.002
  // of 0, while y and the turn must leave their starting values.
  EXPECT_EQ(std::fabs(p.x) < 2e-3f, c.xHeld) << "x " << p.x;
  EXPECT_EQ(std::fabs(p.y - 0.5f) < 2e-3f, c.yHeld) << "y " << p.y;
  EXPECT_EQ(std::fabs(b.rotation()) < 1e-3f, c.turnHeld) << "turn " << b.rotation();
  // The transform shows the same.
  EXPECT_NEAR(XY(b.gameObject().transform()).x, p.x, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Freeze,
                         ::testing::Values(FreezeCase{"None", Body2D::Constraints::None, false, false, false},
                                           FreezeCase{"X", Body2D::Constraints::FreezePositionX, true, false, false},
                                           FreezeCase{"XAndRotation",
                                                      Body2D::Constraints::FreezePositionX |
                                                          Body2D::Constraints::FreezeRotation,
                                                      true, false, true},
                                           FreezeCase{"Y", Body2D::Constraints::FreezePositionY, false, true, false},
                                           FreezeCase{"XY", Body2D::Constraints::FreezePosition, true, true, false},
                                           FreezeCase{"All", Body2D::Constraints::FreezeAll, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, FreezeXFollowsATeleportAndClearsWhenConstraintsAreCleared) {
  Body2D& b = Ball("player", {0, 0});
  b.SetConstraints(Body2D::Constraints::FreezePositionX | Body2D::Constraints::FreezeRotation);
  // On a free axis this would carry the ball 5 * 10 * 0.02 = 1 unit along x.
  b.SetVelocity({5, 0});
  Steps(10);
  EXPECT_NEAR(b.position().x, 0, 1e-3f);
  // A reset moves the object by its transform: the frozen x is the new one.
  b.gameObject().transform().SetPosition({7, 3, 0});
  b.SetVelocity({0, 0});
  b.SetConstraints(Body2D::Constraints::FreezePositionX | Body2D::Constraints::FreezeRotation);
  Steps(10);
  EXPECT_NEAR(b.position().x, 7, 1e-3f);
  // Only x and the turn are frozen, so the ball still falls, by about 0.22 in ten steps.
  EXPECT_LT(b.position().y, 3);
  b.SetConstraints(Body2D::Constraints::None);
  b.SetVelocity({5, 0});
  Steps(10);
  // With x free again, ten steps at speed 5 lead from 7 to about 8.
  EXPECT_GT(b.position().x, 7.5f);
}

TEST_F(BodyTest, TransformMovedByCodeIsATeleportSeenBeforeTheNextStep) {
  world->SetGravity({0, 0});
  Body2D& b = Ball("ball", {0, 0});
  b.SetVelocity({1, 0});
  Steps(1);
  b.gameObject().transform().SetPosition({5, 5, 0});
  // Read without a step in between: the body has to take the new place from the transform at once.
  EXPECT_EQ(b.position(), Vector2(5, 5));
  Steps(1);
  // One step at speed 1 adds 0.02 to the new place. A write-back from the old path would give 0.04
  // instead.
  EXPECT_NEAR(b.position().x, 5.02f, 1e-5f);
  EXPECT_NEAR(b.velocity().x, 1, 1e-5f);
}

TEST_F(BodyTest, KinematicMovePositionArrivesInOneStepAndPushesADynamicBody) {
  world->SetGravity({0, 0});
  SceneObject& pusher = Object("pusher", {0, 0});
  Body2D& k = pusher.AddComponent<Body2D>(Body2D::BodyType::Kinematic);
  pusher.AddComponent<BoxCollider2D>(Vector2{1, 1});
  Body2D& ball = Ball("ball", {1.2f, 0}, 0.5f);
  for (int i = 1; i <= 10; ++i) {
    // The target is absolute, not an offset. The box's right side starts at 0.5 and the ball's
    // left side at 0.7, so the pushing starts around the second or third move.
    k.MovePosition({0.1f * static_cast<float>(i), 0});
    Steps(1);
    EXPECT_NEAR(k.position().x, 0.1f * static_cast<float>(i), 1e-4f);
  }
  EXPECT_NEAR(k.velocity().x, 0, 1e-6f);  // only for the step of the move
  // The box ends with its right side at 1.5, so a ball that was really pushed is far beyond its
  // start at 1.2.
  EXPECT_GT(ball.position().x, 1.25f);
}

TEST_F(BodyTest, MassScalesTheResponseToAForce) {
  world->SetGravity({0, 0});
  Body2D& light = Ball("light", {0, 0});
  Body2D& heavy = Ball("heavy", {5, 0});
  heavy.SetMass(4);
  light.AddForce({10, 0});
  heavy.AddForce({10, 0});
  Steps(1);
  // Light keeps the default mass, which has to be 1 for this ratio: 10 * 0.02 / 1 = 0.2 against 10
  // * 0.02 / 4 = 0.05.
  EXPECT_NEAR(light.velocity().x, 4 * heavy.velocity().x, 1e-5f);
  EXPECT_FLOAT_EQ(heavy.mass(), 4);
}

TEST_F(BodyTest, GravityScaleAndDrag) {
  Body2D& floating = Ball("floating", {0, 0});
  floating.SetGravityScale(-0.01f);
  Body2D& dragged = Ball("dragged", {5, 0});
  dragged.SetLinearDrag(5);
  Body2D& plain = Ball("plain", {10, 0});
  Steps(25);
  EXPECT_GT(floating.velocity().y, 0);
  // A negative scale turns gravity upwards: 0.0981 over 25 steps, half a second, gives about
  // 0.049.
  EXPECT_NEAR(floating.velocity().y, 9.81f * 0.01f * 0.5f, 1e-3f);
  // Both fall, so the slower one has the greater, less negative, velocity.
  EXPECT_GT(dragged.velocity().y, plain.velocity().y);
}

TEST_F(BodyTest, StaticAndKinematicBodiesStayPut) {
  SceneObject& s = Object("static", {0, 0});
  Body2D& sb = s.AddComponent<Body2D>(Body2D::BodyType::Static);
  s.AddComponent<BoxCollider2D>();
  SceneObject& k = Object("kinematic", {3, 0});
  Body2D& kb = k.AddComponent<Body2D>(Body2D::BodyType::Kinematic);
  k.AddComponent<BoxCollider2D>();
  Steps(20);
  EXPECT_EQ(sb.position(), Vector2(0, 0));
  // Exact equality is meant: gravity must not shift these bodies by even a rounding error.
  EXPECT_EQ(kb.position(), Vector2(3, 0));
  kb.SetVelocity({1, 0});
  Steps(50);
  EXPECT_NEAR(XY(k.transform()).x, 4, 1e-3f);
}

TEST_F(BodyTest, TiltedObjectTurnsAboutWorldZ) {
  // A mirrored figure (turned half round y) still turns in the picture plane.
  world->SetGravity({0, 0});
  SceneObject& o = Object("mirrored", {0, 0});
  o.transform().SetEulerAngles({0, 180, 0});
  Body2D& b = o.AddComponent<Body2D>();
  o.AddComponent<BoxCollider2D>(Vector2{2, 1});
  b.SetAngularDrag(0);
  b.SetAngularVelocity(90);
  Steps(50);
  Vector3 right = o.transform().right();
  EXPECT_NEAR(right.z, 0, 1e-4f);  // still in the plane
  float angle = std::atan2(right.y, right.x) * Mathf::Rad2Deg;
  // The half turn about y leaves right pointing at 180 degrees, and one second at 90 a second
  // takes it to 270. Turning about the object's own z, which now points backwards, would end at 90
  // instead. DeltaAngle is needed because atan2 reports 270 as -90.
  EXPECT_NEAR(Mathf::DeltaAngle(180 + 90, angle), 0, 0.5f);
  EXPECT_NEAR(o.transform().forward().z, -1, 1e-4f);  // still facing back
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

TEST_F(BodyTest, BodyAddedAfterItsColliderTakesItOverAndLeavesItStaticWhenDestroyed) {
  StaticBox("floor", {0, 0}, {20, 1});
  SceneObject& o = Object("crate", {0, 5});
  o.AddComponent<BoxCollider2D>(Vector2{1, 1});
  Steps(1);  // built as a static collider first
  Body2D& b = o.AddComponent<Body2D>();
  // Holds straight after the body is added, before another step has run.
  EXPECT_EQ(o.GetComponent<BoxCollider2D>()->attachedBody(), &b);
  Steps(100);
  EXPECT_NEAR(XY(o.transform()).y, 1, 0.02f);  // fell and rests on the floor
  scene->DestroyImmediate(b);
  EXPECT_EQ(o.GetComponent<BoxCollider2D>()->attachedBody(), nullptr);
  // No step runs after the body is destroyed, so the query itself has to find the crate as it is
  // now. Its top is at 1 + 0.5 = 1.5; without the crate the ray would go on to the floor at 0.5.
  auto hit = world->Raycast({0, 10}, {0, -1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name, "crate");  // still there, static now
  EXPECT_NEAR(hit->point.y, 1.5f, 0.02f);
}

TEST_F(BodyTest, ShapeFollowsTheObjectScale) {
  world->SetGravity({0, 0});
  Body2D& b = Ball("ball", {0, 0}, 0.5f);
  Steps(1);
  b.gameObject().transform().SetLocalScale({3, 3, 1});
  // Cast with no step after the scaling: the radius must already be 0.5 * 3 = 1.5.
  auto hit = world->Raycast({0, 10}, {0, -1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1.5f, 1e-4f);
  EXPECT_EQ(hit->rigidbody, &b);
}

}  // namespace
}  // namespace qm::test
