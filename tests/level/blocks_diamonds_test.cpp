// Blocks registering with their level, and diamonds lent and taken back.

#include <gtest/gtest.h>

#include "LevelFixture.h"

namespace qm::test {
namespace {

// Checks what passes between a course block, its level and the diamond pool: a live block enters
// the level's list once and borrows one diamond per marker, and a recycled block gives them back.
// The Blocks tests follow this through the list of enabled blocks and the pool's counts of active
// and parked diamonds. The DiamondPoolTest cases call Spawn and Despawn directly and pin the order
// of reuse, which is first returned, first lent.
TEST(Blocks, ABlockWithThreeMarkersBorrowsThreeDiamondsAndGivesThemBack) {
  Course c(5);
  c.level->blockDefs = {Obstacle("three", 10, 0, Level::GateHeight::Open, Level::GateHeight::Open, 0, 1, 3)};
  // Choice 0 names the obstacle at index 0, so "three" follows the start block.
  c.level->initialBlockChoices = {0};
  c.Begin();
  EXPECT_EQ(c.pool->parkedCount(), 5u);
  c.FillTo(15);  // the start block and the first obstacle
  LevelBlock* block = c.level->enabledBlocks().back();
  ASSERT_EQ(block->gameObject().name, "three");
  EXPECT_EQ(c.pool->activeDiamonds, 3);
  EXPECT_EQ(c.pool->parkedCount(), 2u);
  for (size_t i = 0; i < 3; ++i) {
    Diamond* d = block->diamonds()[i];
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->gameObject().activeInHierarchy());
    EXPECT_EQ(d->transform().parent(), &block->diamondSpawns[i]->transform());
    // A marker at local p shows its diamond at 2p from the block's origin.
    Vector3 expected = block->transform().position() + Vector3{2.0f * (1.0f + static_cast<float>(i)), 2.0f, 0};
    // The obstacle begins where the 10-wide start block ends, at x = 10, so its diamonds should
    // stand at x = 12, 14 and 16.
    EXPECT_NEAR(d->transform().position().x, expected.x, 1e-4f);
    EXPECT_NEAR(d->transform().position().y, expected.y, 1e-4f);
  }
  // Recycle everything behind x = 100.
  c.FillTo(300, 100);
  // The block spans x = 10 to 20, wholly behind the new left face at 100, so it must be parked.
  EXPECT_FALSE(block->gameObject().activeSelf());
  EXPECT_EQ(c.pool->activeDiamonds, 0);
  EXPECT_EQ(c.pool->parkedCount(), 5u);
  for (Diamond* d : block->diamonds()) EXPECT_EQ(d->transform().parent(), c.pool->poolParent());
}

TEST(Blocks, RegisteringAParkedBlockTouchesNeitherTheLevelNorThePool) {
  Course c(2);
  c.level->blockDefs = {Obstacle("A", 10, 0)};
  c.Begin();
  c.FillTo(20);
  int listed = c.level->EnabledBlockCount();
  SceneObject& o = c.scene->Instantiate(BlockTemplate("parked", 10, 3), c.level->poolParent(), true);
  // Switching off has to come before SetLevel: a block that is live at that call registers and
  // borrows at once, as the next test shows.
  o.SetActive(false);
  o.GetComponent<LevelBlock>()->SetLevel(c.level, c.pool);
  EXPECT_EQ(c.level->EnabledBlockCount(), listed);
  EXPECT_EQ(c.pool->activeDiamonds, 0);
  EXPECT_EQ(c.pool->parkedCount(), 2u);
  // Going live later registers it and borrows its diamonds.
  o.SetActive(true);
  o.transform().SetParent(&c.level->transform(), true);
  EXPECT_EQ(c.level->EnabledBlockCount(), listed + 1);
  // Only two diamonds were parked for three markers, so the pool had to make a third.
  EXPECT_EQ(c.pool->activeDiamonds, 3);
}

TEST(Blocks, SetLevelTwiceChangesNothing) {
  Course c(4);
  c.level->blockDefs = {Obstacle("A", 10, 0)};
  c.Begin();
  SceneObject& otherObject = c.scene->CreateObject("Other level");
  otherObject.SetActive(false);
  Level& other = otherObject.AddComponent<Level>();
  SceneObject& otherPoolObject = c.scene->CreateObject("Other pool");
  DiamondPool& otherPool = otherPoolObject.AddComponent<DiamondPool>();
  // With a prefab of its own this pool could lend, so its zero below means that it was never
  // asked.
  otherPool.diamondPrefab = DiamondTemplate();

  SceneObject& o = c.scene->Instantiate(BlockTemplate("live", 10, 2), &c.level->transform());
  LevelBlock& b = *o.GetComponent<LevelBlock>();
  b.SetLevel(c.level, c.pool);
  // FillTo was not called, so this hand-made block is the only one listed.
  EXPECT_EQ(c.level->EnabledBlockCount(), 1);
  EXPECT_EQ(c.pool->activeDiamonds, 2);
  Diamond* firstDiamond = b.diamonds()[0];

  b.SetLevel(&other, &otherPool);
  // Naming the first level again must not register a second time, which would show as 2 blocks and
  // 4 diamonds.
  b.SetLevel(c.level, c.pool);
  EXPECT_EQ(b.level(), c.level);
  EXPECT_EQ(c.level->EnabledBlockCount(), 1);
  EXPECT_EQ(other.EnabledBlockCount(), 0);
  EXPECT_EQ(c.pool->activeDiamonds, 2);
  EXPECT_EQ(otherPool.activeDiamonds, 0);
  // The pointer catches a hidden return and new loan that the counts would miss: with four warm
  // diamonds in a first-in, first-out queue, borrowing again would bring the third one, not the
  // first.
  EXPECT_EQ(b.diamonds()[0], firstDiamond);
}

TEST(DiamondPoolTest, WithoutWarmDiamondsFirstSpawnsMakeThenReuseInReturnOrder) {
  Course c(0);
  c.Begin();
  SceneObject& holder = c.scene->CreateObject("holder");
  Diamond* d1 = c.pool->Spawn({1, 0, 0}, holder.transform());
  Diamond* d2 = c.pool->Spawn({2, 0, 0}, holder.transform());
  Diamond* d3 = c.pool->Spawn({3, 0, 0}, holder.transform());
  EXPECT_EQ(c.pool->madeCount(), 3u);
  EXPECT_EQ(c.pool->activeDiamonds, 3);
  EXPECT_EQ(d2->transform().localPosition(), (Vector3{2, 0, 0}));
  EXPECT_TRUE(d1->gameObject().activeInHierarchy());

  c.pool->Despawn(*d2);
  c.pool->Despawn(*d3);
  c.pool->Despawn(*d1);
  c.pool->Despawn(*d1);  // already parked: ignored, never queued twice
  // Had the second Despawn of d1 counted, this would be -1 and the parked count 4.
  EXPECT_EQ(c.pool->activeDiamonds, 0);
  EXPECT_EQ(c.pool->parkedCount(), 3u);

  // A stack would hand out d1 here, the last one returned.
  EXPECT_EQ(c.pool->Spawn({0, 0, 0}, holder.transform()), d2);
  EXPECT_EQ(c.pool->Spawn({0, 0, 0}, holder.transform()), d3);
  EXPECT_EQ(c.pool->Spawn({0, 0, 0}, holder.transform()), d1);
  // The queue is empty again: the pool grows by one.
  Diamond* d4 = c.pool->Spawn({0, 0, 0}, holder.transform());
  EXPECT_TRUE(d4 != d1 && d4 != d2 && d4 != d3);
  EXPECT_EQ(c.pool->madeCount(), 4u);
}

TEST(DiamondPoolTest, RingKeepsFirstInFirstOutWhileItGrows) {
  Course c(0);
  c.Begin();
  SceneObject& holder = c.scene->CreateObject("holder");
  std::vector<Diamond*> lent;
  for (int i = 0; i < 100; ++i) lent.push_back(c.pool->Spawn({}, holder.transform()));
  // Return half, borrow a few (wrapping the ring), return the rest.
  for (int i = 0; i < 50; ++i) c.pool->Despawn(*lent[static_cast<size_t>(i)]);
  std::vector<Diamond*> again;
  for (int i = 0; i < 10; ++i) again.push_back(c.pool->Spawn({}, holder.transform()));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(again[static_cast<size_t>(i)], lent[static_cast<size_t>(i)]);
  // The queue holds lent 10 to 49 at this point and grows from 40 to 90 entries with its front
  // already moved on by ten.
  for (int i = 50; i < 100; ++i) c.pool->Despawn(*lent[static_cast<size_t>(i)]);
  for (Diamond* d : again) c.pool->Despawn(*d);
  std::vector<Diamond*> order;
  for (int i = 0; i < 100; ++i) order.push_back(c.pool->Spawn({}, holder.transform()));
  // The queue now reads lent 10 to 49, lent 50 to 99, then the ten in again. That is why both lent
  // ranges are compared at i + 10 and the last ten places with again.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], lent[static_cast<size_t>(i + 10)]);
  for (int i = 40; i < 90; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], lent[static_cast<size_t>(i + 10)]);
  for (int i = 90; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], again[static_cast<size_t>(i - 90)]);
  EXPECT_EQ(c.pool->madeCount(), 100u);
}

}  // namespace
}  // namespace qm::test
