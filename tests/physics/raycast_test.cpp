/*
 * Checks ray and point queries against a 2D physics world by placing static shapes and comparing
 * the nearest hit with edges worked out by hand. Shapes come from the fixture's helpers or from
 * collider components added to scene objects, and the queries then go straight to the world. Many
 * tests run no simulation step first, so a query must itself take in pending changes to
 * transforms, sizes, parents and enabled states. Rays are mostly masked to one layer, which keeps
 * objects on other layers out of the result. The last test reads the debug drawing instead, where
 * earlier queries show up as lines.
 */
#include "PhysicsFixture.h"

namespace qm::test {
namespace {

class RaycastTest : public PhysicsTest {
 protected:
  // A bit mask, not a layer index: the queries test the bit 1 << index.
  int32_t ground = Layers::LayerMask("Ground");
};

TEST_F(RaycastTest, LayerNamesAndMasks) {
  EXPECT_EQ(Layers::LayerIndex("Default"), 0);
  EXPECT_GE(Layers::LayerIndex("Ground"), 0);
  EXPECT_GE(Layers::LayerIndex("Player"), 0);
  // An unknown name gives -1, which is no valid shift count, while LayerMask turns the same name
  // into 0, a mask that matches no layer.
  EXPECT_EQ(Layers::LayerIndex("NoSuchLayer"), -1);
  EXPECT_EQ(Layers::LayerIndex(""), -1);
  EXPECT_EQ(Layers::LayerName(Layers::LayerIndex("Ground")), "Ground");
  EXPECT_EQ(Layers::LayerMask("Ground", "Player"),
            (1 << Layers::LayerIndex("Ground")) | (1 << Layers::LayerIndex("Player")));
  EXPECT_EQ(Layers::LayerMask("NoSuchLayer"), 0);
}

TEST_F(RaycastTest, HitsOnlyMaskedLayersAndTheNearest) {
  StaticBox("default-low", {0, 3}, {4, 1}, "Default");
  // Boxes are centred on their position: centre 6 and height 1 put the underside at 5.5, which is
  // both the hit point and the distance from y 0. The Default box is nearer, at 2.5, but masked
  // out.
  StaticBox("ground-mid", {0, 6}, {4, 1}, "Ground");
  StaticBox("ground-high", {0, 9}, {4, 1}, "Ground");
  auto hit = world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name, "ground-mid");
  EXPECT_NEAR(hit->point.y, 5.5f, 1e-4f);
  EXPECT_NEAR(hit->distance, 5.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.y, -1, 1e-5f);
  // A hit can carry a null rigidbody, as with this static box, so callers have to check before
  // using it.
  EXPECT_EQ(hit->rigidbody, nullptr);

  auto any = world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, Physics2D::AllLayers);
  ASSERT_TRUE(any);
  EXPECT_EQ(any->collider->gameObject().name, "default-low");

  // Through the static helper on the scene's world.
  auto viaHelper = Physics2D::Raycast(*scene, {0, 0}, {0, 1}, Mathf::Infinity, ground);
  ASSERT_TRUE(viaHelper);
  EXPECT_EQ(viaHelper->collider, hit->collider);
}

// hitY is read only when hits is true. The distance is in world units along the direction.
struct RayCase {
  const char* name;
  Vector2 origin, direction;
  float distance;
  bool hits;
  float hitY;
};
// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from RaycastTest.
class RayCases : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayCases, Reach) {
  // Spans x -2 to 2 and y 9.5 to 10.5, so a reach of 9.6 from the origin hits, 9.4 falls short and
  // a ray at x 3 passes beside it.
  StaticBox("ceiling", {0, 10}, {4, 1}, "Ground");
  const RayCase& c = GetParam();
  auto hit = world->Raycast(c.origin, c.direction, c.distance, ground);
  ASSERT_EQ(hit.has_value(), c.hits);
  if (c.hits) {
    EXPECT_NEAR(hit->point.y, c.hitY, 1e-4f);
  }
}

// A zero direction or zero distance is a plain miss, not an error. A ray that starts inside the
// box reports its own origin, y 10, rather than an edge.
INSTANTIATE_TEST_SUITE_P(Cases, RayCases,
                         ::testing::Values(RayCase{"Unlimited", {0, 0}, {0, 1}, Mathf::Infinity, true, 9.5f},
                                           RayCase{"LongEnough", {0, 0}, {0, 2}, 9.6f, true, 9.5f},
                                           RayCase{"TooShort", {0, 0}, {0, 1}, 9.4f, false, 0},
                                           RayCase{"WrongWay", {0, 0}, {0, -1}, Mathf::Infinity, false, 0},
                                           RayCase{"Beside", {3, 0}, {0, 1}, Mathf::Infinity, false, 0},
                                           RayCase{"ZeroDirection", {0, 0}, {0, 0}, Mathf::Infinity, false, 0},
                                           RayCase{"ZeroDistance", {0, 0}, {0, 1}, 0, false, 0},
                                           RayCase{"StartsInside", {0, 10}, {0, 1}, Mathf::Infinity, true, 10},
                                           RayCase{"FromAbove", {0, 20}, {0, -1}, Mathf::Infinity, true, 10.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, UnlimitedReachesAcrossTheCourseWithFullPrecision) {
  // The near face is at 39999.5. Floats of that size are about 0.004 apart, so the tolerance of
  // 0.01 leaves room for only two or three steps of rounding.
  StaticBox("far-wall", {40000, 0}, {1, 10}, "Ground");
  auto hit = world->Raycast({0, 0}, {1, 0}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 39999.5f, 0.01f);
}

TEST_F(RaycastTest, SeesAStaticColliderWhereItsTransformWasMovedBeforeAnyStep) {
  // The level recycles blocks by moving them in a frame; the rope's ray in the
  // next fixed step must see them at their new place.
  BoxCollider2D& block = StaticBox("block", {0, 10}, {4, 1}, "Ground");
  // Lets the world take in the block at its old place, so that the move below really is a change.
  // No step follows the move.
  Steps(1);
  block.gameObject().transform().SetPosition({50, 10, 0});
  EXPECT_FALSE(world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, ground));
  auto hit = world->Raycast({50, 0}, {0, 1}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &block);
}

TEST_F(RaycastTest, ScaledRotatedAndChildShapes) {
  // A parent block scaled 2x with a child ceiling piece offset inside it.
  SceneObject& blockRoot = Object("block", {10, 0});
  blockRoot.transform().SetLocalScale({2, 2, 1});
  SceneObject& piece = Object("piece", {0, 0}, &blockRoot.transform());
  // The parent scales this offset too: world y 6 at 2x, and 3 once the scale is back to 1.
  piece.transform().SetLocalPosition({0, 3, 0});
  piece.layer = Layers::LayerIndex("Ground");
  piece.AddComponent<BoxCollider2D>(Vector2{1, 1}, Vector2{0, 0.5f});
  // Local box y in [0, 1] around y=3, scaled 2x: world y in [6, 8].
  auto hit = world->Raycast({10, 0}, {0, 1}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 6, 1e-4f);
  // Rescaling the parent moves the shape with it.
  blockRoot.transform().SetLocalScale({1, 1, 1});
  hit = world->Raycast({10, 0}, {0, 1}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 3, 1e-4f);
  // A 45-degree turn about z turns the shape.
  SceneObject& diamond = Object("diamond", {30, 5});
  diamond.layer = Layers::LayerIndex("Ground");
  diamond.transform().SetEulerAngles({0, 0, 45});
  diamond.AddComponent<BoxCollider2D>(Vector2{2, 2});
  hit = world->Raycast({30, 0}, {0, 1}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  // The half diagonal of a 2 by 2 box is the root of 2, so the lowest corner is at about 3.586.
  EXPECT_NEAR(hit->point.y, 5 - std::sqrt(2.0f), 1e-3f);
}

TEST_F(RaycastTest, TriggersAndInactiveObjects) {
  BoxCollider2D& sensor = StaticBox("sensor", {0, 4}, {4, 1}, "Ground");
  sensor.SetIsTrigger(true);
  BoxCollider2D& solid = StaticBox("solid", {0, 8}, {4, 1}, "Ground");
  auto hit = world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &sensor);
  // Read by the query itself, so it works without a step. It stays off for the rest of the test,
  // which leaves solid as the only possible hit.
  world->queriesHitTriggers = false;
  hit = world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &solid);
  // Parked under an inactive holder, as pools do: gone from the world.
  SceneObject& holder = Object("pool", {0, 0});
  holder.SetActive(false);
  // solid itself is never deactivated: being under an inactive parent is enough to take it out,
  // and unparenting brings it back at once.
  solid.gameObject().transform().SetParent(&holder.transform());
  EXPECT_FALSE(world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, ground));
  solid.gameObject().transform().SetParent(nullptr);
  EXPECT_TRUE(world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, ground));
  solid.SetEnabled(false);
  EXPECT_FALSE(world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, ground));
}

TEST_F(RaycastTest, PolygonEdgeAndCircleShapes) {
  // Concave U (a cup): the ray through the middle passes the notch.
  SceneObject& cup = Object("cup", {0, 10});
  cup.layer = Layers::LayerIndex("Ground");
  // The floor is 1 high and the two walls 2 high, so with the cup at y 10 the middle ray lands at
  // 11 and the one at x 1.5 at 12. A convex hull would give 12 for both.
  cup.AddComponent<PolygonCollider2D>(
      std::vector<Vector2>{{-2, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {-1, 1}, {-1, 2}, {-2, 2}});
  auto hit = world->Raycast({0, 20}, {0, -1}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 11, 1e-4f);
  hit = world->Raycast({1.5f, 20}, {0, -1}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 12, 1e-4f);

  SceneObject& edge = Object("edge", {20, 5});
  edge.layer = Layers::LayerIndex("Ground");
  edge.AddComponent<EdgeCollider2D>(std::vector<Vector2>{{-3, 0}, {0, 1}, {3, 0}});
  hit = world->Raycast({20, 0}, {0, 1}, Mathf::Infinity, ground);  // from below: two-sided
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 6, 1e-4f);

  SceneObject& ball = Object("ball", {40, 5});
  ball.layer = Layers::LayerIndex("Ground");
  ball.AddComponent<CircleCollider2D>(1.5f);
  hit = world->Raycast({40, 0}, {0, 1}, Mathf::Infinity, ground);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 3.5f, 1e-4f);
}

TEST_F(RaycastTest, DegenerateShapesWarnAndTakeNoPart) {
  BoxCollider2D& flat = StaticBox("flat", {0, 5}, {4, 0}, "Ground");
  EXPECT_FALSE(world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, ground));
  EXPECT_EQ(EngineLog::CountRecent("Collider2D on 'flat' has no area: it takes no part in physics"), 1);
  // Giving the same collider an area brings it into the world without adding it again.
  flat.SetSize({4, 1});
  EXPECT_TRUE(world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, ground));
}

TEST_F(RaycastTest, OverlapPointAndBounds) {
  BoxCollider2D& box = StaticBox("box", {5, 5}, {2, 4}, "Ground");
  // The box covers x 4 to 6 and y 3 to 7. The third query below uses a point inside it, so only
  // the mask can make it miss.
  EXPECT_EQ(world->OverlapPoint({5.5f, 6.5f}, ground), &box);
  EXPECT_EQ(world->OverlapPoint({7, 5}, ground), nullptr);
  EXPECT_EQ(world->OverlapPoint({5, 5}, Layers::LayerMask("Player")), nullptr);
  Bounds2D b = box.bounds();
  EXPECT_NEAR(b.min.x, 4, 0.02f);
  EXPECT_NEAR(b.max.y, 7, 0.02f);
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

TEST_F(RaycastTest, DebugGeometryShowsCollidersJointsAndTheLatestRays) {
  StaticBox("ceiling", {0, 10}, {4, 1}, "Ground");
  Body2D& b = Ball("player", {0, 0});
  auto& j = b.gameObject().AddComponent<DistanceJoint2D>();
  j.SetAutoConfigureConnectedAnchor(false);
  j.SetConnectedAnchor({0, 9.5f});
  // The results are dropped; both rays are cast for the drawing, and must still be in it after the
  // step below.
  world->Raycast({0, 0}, {0, 1}, Mathf::Infinity, ground);  // hits
  world->Raycast({9, 0}, {0, 1}, Mathf::Infinity, ground);  // misses
  Steps(1);
  int boxEdges = 0, circleSegments = 0;
  bool jointLine = false, hitRay = false, missRay = false;
  world->DebugGeometry([&](Vector2 a, Vector2 c, Color) {
    // Both ends must be at 9.5, which rules out the sides and also the joint and ray lines that
    // merely end there.
    if (std::fabs(a.y - 9.5f) < 0.01f && std::fabs(c.y - 9.5f) < 0.01f) ++boxEdges;  // the ceiling's underside
    // Measured from the body's present position, since the step may have moved it.
    if ((a - b.position()).magnitude() > 0.49f && (a - b.position()).magnitude() < 0.51f) ++circleSegments;
    if ((a - j.worldAnchor()).magnitude() < 0.01f && (c - Vector2{0, 9.5f}).magnitude() < 0.01f) jointLine = true;
    // A hit is drawn as far as its hit point, a miss on past y 10. The origins can be compared
    // exactly, as they are drawn just as they were passed in.
    if (a == Vector2(0, 0) && (c - Vector2{0, 9.5f}).magnitude() < 1e-3f) hitRay = true;
    if (a == Vector2(9, 0) && c.y > 10) missRay = true;
  });
  EXPECT_EQ(boxEdges, 1);
  EXPECT_GE(circleSegments, 20);
  EXPECT_TRUE(jointLine);
  EXPECT_TRUE(hitRay);
  EXPECT_TRUE(missRay);
}

}  // namespace
}  // namespace qm::test
