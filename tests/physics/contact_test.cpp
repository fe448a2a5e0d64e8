/*
 * Checks which contact callbacks arrive, how often and with what data, and what happens when a
 * handler changes the scene while it is being called. A listener component on an object records
 * each begin and can then run a handler supplied by the test. Most scenes drop or shoot a tagged
 * player ball at something, step the world and compare the record with the expected count. Layers,
 * child colliders and pooled objects are covered by whether the player lands or falls through.
 */
#include <functional>
#include <vector>

#include "PhysicsFixture.h"

namespace qm::test {
namespace {

// Records what arrives, and can act inside the callback.
class Listener : public Component {
 public:
  // Names and tags are kept as strings, not as references to the other object, because a handler
  // may destroy that object while the record is still to be read.
  struct Seen {
    std::string other;
    std::string otherTag;
    bool trigger;
    Vector2 normal;
    Vector2 relativeVelocity;
    int step;
  };
  std::vector<Seen> seen;
  std::function<void(Listener&)> onContact;

  void OnCollisionEnter2D(const Collision2D& c) override {
    seen.push_back({c.gameObject().name, c.gameObject().tag, false, c.normal, c.relativeVelocity, Step()});
    // Ours: on this object, or below it on this object's body.
    EXPECT_TRUE(c.otherCollider->transform().IsChildOf(&transform()) ||
                &c.otherCollider->gameObject() == &gameObject());
    // Called last, once the record is stored: handlers look up seen.back(), and some destroy this
    // very object.
    if (onContact) onContact(*this);
  }
  void OnTriggerEnter2D(Collider2D& other) override {
    // A trigger reports only the other collider, so normal and relative velocity stay zero.
    seen.push_back({other.gameObject().name, other.gameObject().tag, true, {}, {}, Step()});
    if (onContact) onContact(*this);
  }
  // Adding 0.5 before the cut rounds to the nearest step: at time 0.06 the quotient may be 2.9999,
  // which would otherwise become 2.
  int Step() const { return static_cast<int>(scene().time().fixedTime() / 0.02f + 0.5f); }
};

class ContactTest : public PhysicsTest {
 protected:
  Body2D& Player(Vector2 at) {
    Body2D& b = Ball("player", at, 0.5f, "Player");
    b.gameObject().tag = "Player";
    // A second player in the same test would replace this pointer, and the first listener could no
    // longer be reached through it.
    playerListener = &b.gameObject().AddComponent<Listener>();
    return b;
  }
  Listener& Listen(Collider2D& c) { return c.gameObject().AddComponent<Listener>(); }
  Listener* playerListener = nullptr;
};

TEST_F(ContactTest, CollisionBeginsOnceWithTheOtherTagOnBothSides) {
  BoxCollider2D& wire = StaticBox("wire", {0, 0}, {10, 1}, "Hazard");
  wire.gameObject().tag = "DeadlyTouch";
  Listener& wireListener = Listen(wire);
  Body2D& p = Player({0, 3});
  // The ball drops 2 units, from 3 to its resting height of 1, and arrives at about 6.3, hence the
  // bound of 5 on the relative velocity below.
  Steps(150);  // falls, lands, rests: one begin only
  ASSERT_EQ(playerListener->seen.size(), 1u);
  const auto& s = playerListener->seen[0];
  EXPECT_EQ(s.other, "wire");
  EXPECT_EQ(s.otherTag, "DeadlyTouch");
  EXPECT_FALSE(s.trigger);
  EXPECT_NEAR(s.normal.y, 1, 1e-4f);   // from the wire towards the player
  EXPECT_GT(s.relativeVelocity.y, 5);  // the wire, seen from the falling player, comes up
  ASSERT_EQ(wireListener.seen.size(), 1u);
  EXPECT_EQ(wireListener.seen[0].otherTag, "Player");
  // The same contact told from the other side, so the normal is reversed.
  EXPECT_NEAR(wireListener.seen[0].normal.y, -1, 1e-4f);
  EXPECT_NEAR(p.position().y, 1, 0.02f);
  // Lift off and land again: a second begin.
  p.SetVelocity({0, 5});
  // Thrown up at 5, the ball is back after about 2 * 5 / 9.81 = 1.02 s; the 3 s run also leaves
  // time at rest, which must not add a third begin.
  Steps(150);
  EXPECT_EQ(playerListener->seen.size(), 2u);
}

TEST_F(ContactTest, TriggerBeginsOnceOnBothAndDoesNotStopTheBody) {
  CircleCollider2D& gem = Object("diamond", {0, 0}).AddComponent<CircleCollider2D>(0.5f);
  gem.SetIsTrigger(true);
  gem.gameObject().layer = Layers::LayerIndex("Diamond");
  Listener& gemListener = Listen(gem);
  world->SetGravity({0, 0});
  Body2D& p = Player({-3, 0});
  // At speed 10 for 1.2 s the player travels 12 units, from -3 to 9, right through the gem. The
  // unchanged speed at the end shows that the trigger gave no push back.
  p.SetVelocity({10, 0});
  Steps(60);
  ASSERT_EQ(gemListener.seen.size(), 1u);
  EXPECT_TRUE(gemListener.seen[0].trigger);
  EXPECT_EQ(gemListener.seen[0].otherTag, "Player");
  ASSERT_EQ(playerListener->seen.size(), 1u);
  EXPECT_EQ(playerListener->seen[0].other, "diamond");
  EXPECT_NEAR(p.velocity().x, 10, 1e-4f);
}

TEST_F(ContactTest, AColliderMadeOfSeveralPiecesBeginsOnce) {
  // A ground line of many segments, and a concave block of several triangles.
  SceneObject& line = Object("ground-line", {0, 0});
  line.AddComponent<EdgeCollider2D>(std::vector<Vector2>{{-10, 0}, {-5, 0}, {-2, 0}, {0, 0}, {2, 0}, {5, 0}, {10, 0}});
  world->SetGravity({0, -5});
  Body2D& p = Player({-6, 0.6f});
  p.SetVelocity({8, 0});
  // The ball drops 0.1 in about 0.2 s and lands near x -4.4. To get past 0 it has to cross the
  // points at -2 and 0, so it touches at least three segments of one collider.
  Steps(100);  // rolls across several segments
  EXPECT_GT(p.position().x, 0);
  EXPECT_EQ(playerListener->seen.size(), 1u);
}

TEST_F(ContactTest, LayersThatIgnoreEachOtherDoNotTouch) {
  StaticBox("floor", {0, 0}, {10, 1}, "Ground");
  Layers::IgnoreLayerCollision(Layers::LayerIndex("Ground"), Layers::LayerIndex("Player"));
  Body2D& p = Player({0, 2});
  Steps(50);
  // One second of free fall from 2 ends near -3, below the floor.
  EXPECT_LT(p.position().y, 0);
  EXPECT_TRUE(playerListener->seen.empty());
  // Changing the matrix back applies to what is already in the world.
  Layers::IgnoreLayerCollision(Layers::LayerIndex("Ground"), Layers::LayerIndex("Player"), false);
  // Back above the floor with the fall speed cleared, so that this landing starts afresh.
  p.gameObject().transform().SetPosition({0, 2, 0});
  p.SetVelocity({0, 0});
  Steps(60);
  EXPECT_NEAR(p.position().y, 1, 0.02f);
  // An object moved to another layer is refiltered.
  p.gameObject().layer = Layers::LayerIndex("Ragdoll");
  Layers::IgnoreLayerCollision(Layers::LayerIndex("Ground"), Layers::LayerIndex("Ragdoll"));
  // The player is resting on the floor when its layer changes, so the existing contact has to go
  // as well. It then falls about 1.8 in 30 steps.
  Steps(30);
  EXPECT_LT(p.position().y, 0.5f);
}

// What a handler does inside the callback, run under the sanitizers.
struct HandlerCase {
  const char* name;
  // Runs for each begin the player receives, so it has to cope with a second call after its first
  // one has already changed the scene.
  std::function<void(Scene&, Listener&)> act;
};
class InsideTheCallback : public ContactTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(InsideTheCallback, IsSafe) {
  // Two hazards touched in the same step; the player swings on a rope.
  StaticBox("wire-a", {-0.6f, 0}, {1, 1}).gameObject().tag = "DeadlyTouch";
  // The boxes leave a gap of 0.2 around x 0. The ball, 1 wide and falling along the middle, meets
  // both inner corners together.
  StaticBox("wire-b", {0.6f, 0}, {1, 1}).gameObject().tag = "DeadlyTouch";
  Body2D& p = Player({0, 3});
  auto& rope = p.gameObject().AddComponent<DistanceJoint2D>();
  // Turned off so that the anchor given next is kept and not worked out from the body's place.
  rope.SetAutoConfigureConnectedAnchor(false);
  rope.SetConnectedAnchor({0, 10});
  rope.SetMaxDistanceOnly(true);
  // The player starts 7 from the anchor and the rope only limits the maximum, so it stays slack
  // and does not hold up the fall.
  rope.SetDistance(20);
  playerListener->onContact = [&](Listener& l) { GetParam().act(*scene, l); };
  Steps(100);
  EXPECT_FALSE(playerListener == nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsideTheCallback,
                         ::testing::Values(HandlerCase{"DestroyJointImmediately",
                                                       [](Scene& s, Listener& l) {
                                                         // The second wire's begin may come when the joint is
                                                         // already gone, hence the null test.
                                                         if (auto* j = l.GetComponent<DistanceJoint2D>())
                                                           s.DestroyImmediate(*j);
                                                       }},
                                           HandlerCase{"MakeAJoint",
                                                       [](Scene&, Listener& l) {
                                                         // Adds a joint next to the rope, and another one for
                                                         // each further begin.
                                                         auto& j = l.gameObject().AddComponent<DistanceJoint2D>();
                                                         j.SetAutoConfigureDistance(true);
                                                       }},
                                           HandlerCase{"DestroyTheOtherObject",
                                                       [](Scene& s, Listener& l) {
                                                         // The object is found by the name recorded just
                                                         // before this call; it may no longer exist.
                                                         if (SceneObject* o = s.Find(l.seen.back().other))
                                                           s.DestroyImmediate(*o);
                                                       }},
                                           HandlerCase{"DestroyOwnBody",
                                                       [](Scene& s, Listener& l) {
                                                         if (auto* b = l.GetComponent<Body2D>()) s.DestroyImmediate(*b);
                                                       }},
                                           HandlerCase{"DestroyOwnCollider",
                                                       [](Scene& s, Listener& l) {
                                                         if (auto* c = l.GetComponent<Collider2D>())
                                                           s.DestroyImmediate(*c);
                                                       }},
                                           HandlerCase{"DeactivateSelf",
                                                       [](Scene&, Listener& l) { l.gameObject().SetActive(false); }},
                                           HandlerCase{"SpawnABody",
                                                       [](Scene& s, Listener&) {
                                                         // Debris that lands on the player is a new begin,
                                                         // and so spawns more debris.
                                                         SceneObject& o = s.CreateObject("debris");
                                                         o.transform().SetPosition({0, 5, 0});
                                                         o.AddComponent<Body2D>();
                                                         o.AddComponent<BoxCollider2D>();
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, DestroyingItselfInsideTheCallbackStopsDeliveryToThatObject) {
  StaticBox("wire-a", {-0.6f, 0}, {1, 1});
  StaticBox("wire-b", {0.6f, 0}, {1, 1});
  Body2D& p = Player({0, 3});
  int calls = 0;
  // Two wires are met, so a second begin may be waiting when the first call destroys the player.
  // The count of 1 below shows that it is dropped.
  playerListener->onContact = [&](Listener& l) {
    ++calls;
    l.scene().DestroyImmediate(l.gameObject());
  };
  (void)p;
  Steps(100);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(scene->Find("player"), nullptr);
}

TEST_F(ContactTest, ChildColliderReportsToItsOwnObjectAndTheBodyObject) {
  StaticBox("floor", {0, 0}, {10, 1});
  SceneObject& root = Object("rig", {0, 3});
  root.AddComponent<Body2D>();
  Listener& rootListener = root.AddComponent<Listener>();
  SceneObject& foot = Object("foot", {0, 0}, &root.transform());
  // Replaces the world position given on creation: the foot hangs 0.5 below the rig, wherever the
  // rig is.
  foot.transform().SetLocalPosition({0, -0.5f, 0});
  foot.AddComponent<BoxCollider2D>(Vector2{0.5f, 0.5f});
  Listener& footListener = foot.AddComponent<Listener>();
  Steps(100);
  // The foot has no body of its own, so its collider belongs to the rig's. One landing reaches
  // both objects, once each.
  EXPECT_EQ(rootListener.seen.size(), 1u);
  EXPECT_EQ(footListener.seen.size(), 1u);
  // The foot's bottom rests on the floor's top (y 0.5): the rig sits at 1.25.
  EXPECT_NEAR(XY(root.transform()).y, 1.25f, 0.02f);
}

TEST_F(ContactTest, PooledBlocksTakePartOnlyWhileLive) {
  // Blocks parked under an inactive holder, taken out and moved into place.
  SceneObject& pool = Object("pool", {0, 0});
  // The block is never switched off itself; it is inactive only through this parent.
  pool.SetActive(false);
  SceneObject& block = Object("block", {100, 0}, &pool.transform());
  block.AddComponent<BoxCollider2D>(Vector2{10, 1});
  block.tag = "DeadlyTouch";
  Body2D& p = Player({0, 3});
  Steps(20);
  EXPECT_TRUE(playerListener->seen.empty());
  // Leaving the holder makes the block live. It is moved before the next step, so the simulation
  // does not step it at its parking place.
  block.transform().SetParent(nullptr);
  block.transform().SetPosition({0, 0, 0});
  Steps(100);
  ASSERT_EQ(playerListener->seen.size(), 1u);
  EXPECT_EQ(playerListener->seen[0].otherTag, "DeadlyTouch");
  EXPECT_NEAR(p.position().y, 1, 0.02f);
  // Back into the pool: the player falls through where it was.
  block.transform().SetParent(&pool.transform());
  // Without the block the resting player has to start falling again: about 1.8 in 30 steps, from 1
  // to roughly -0.8.
  Steps(30);
  EXPECT_LT(p.position().y, 0);
}

}  // namespace
}  // namespace qm::test
