// The course generator: choice, spacing, gaps, thresholds, run-out,
// backgrounds, recycling and resets, on plain scene objects.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "LevelFixture.h"

namespace qm::test {
namespace {

using GH = Level::GateHeight;

bool IsSpace(const std::string& n) { return n.rfind("space", 0) == 0; }

TEST(LevelGenerator, InitialChoicesNameSpaceBlocksAndAuthoredObstacles) {
  Course c;
  // Authored order A, B, C; sorted by threshold C, B, A. "2" still means C.
  c.level->blockDefs = {Obstacle("A", 10, 0), Obstacle("B", 10, 100), Obstacle("C", 10, 500)};
  c.level->initialBlockChoices = {-1, 2};
  c.Begin();
  auto names = c.FillTo(30);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "start");
  EXPECT_EQ(names[1], "space1");
  EXPECT_EQ(names[2], "C");
  // Initial choices bypass the rules: the first ruled obstacle is judged
  // against an open gate, and C's spacing was never set.
  EXPECT_EQ(c.level->lastGateExit(), GH::Open);
}

TEST(LevelGenerator, MainLevelRedrawsABlockedDefinitionAndKeepsTheFifthDraw) {
  Course c;
  c.level->blockDefs = {Obstacle("blocked", 10, 0, GH::Open, GH::Open, 1e9f), Obstacle("free", 10, 0)};
  c.Begin();
  auto names = c.FillTo(30000);
  int blocked = 0, total = 0;
  for (auto& n : names)
    if (!IsSpace(n) && n != "start") {
      ++total;
      blocked += n == "blocked";
    }
  ASSERT_GT(total, 2500);
  // Once placed, "blocked" comes back only when all five draws pick it (1 in 32).
  double share = static_cast<double>(blocked) / total;
  EXPECT_GT(share, 0.01);
  EXPECT_LT(share, 0.06);
}

TEST(LevelGenerator, SingleBlockedDefinitionIsPlacedAnyway) {
  Course c;
  c.level->blockDefs = {Obstacle("only", 10, 0, GH::Open, GH::Open, 1e9f)};
  c.Begin();
  auto names = c.FillTo(200);
  EXPECT_EQ(names.size(), 20u);
  for (size_t i = 1; i < names.size(); ++i) EXPECT_EQ(names[i], "only");
}

TEST(LevelGenerator, MissionLevelRepeatsTheSeededIndexAndPlacesItAnyway) {
  Course c(0, Level::LevelMode::EasyMission);
  c.level->blockDefs = {Obstacle("X", 10, 0, GH::Open, GH::Open, 1e9f), Obstacle("Y", 10, 0, GH::Open, GH::Open, 1e9f),
                        Obstacle("Z", 10, 0, GH::Open, GH::Open, 1e9f)};
  c.UseMissionSeed(4242);
  c.Begin();
  ASSERT_EQ(c.level->MissionSeed(), 4242.0f);
  auto names = c.FillTo(300);
  ASSERT_EQ(names.size(), 30u);
  // Every position re-seeds with seed x position before each of its draws;
  // the spacing never changes the pick.
  const float seed = c.level->MissionSeed();
  const char* byIndex[] = {"X", "Y", "Z"};
  for (int p = 1; p < 30; ++p) {
    c.scene->random().InitState(static_cast<int32_t>(seed * static_cast<float>(p)));
    EXPECT_EQ(names[static_cast<size_t>(p)], byIndex[c.scene->random().Range(0, 3)]) << "position " << p;
  }
}

// The gap after an obstacle is sized by the move from the previous ruled
// obstacle's exit into that obstacle's entry.
TEST(LevelGenerator, GapsFollowTheGateTable) {
  Course c;
  c.level->blockDefs = {Obstacle("H", 10, 0, GH::High, GH::High), Obstacle("M", 10, 0, GH::Mid, GH::Mid),
                        Obstacle("L", 10, 0, GH::Low, GH::Low),   Obstacle("O", 10, 0, GH::Open, GH::Open),
                        Obstacle("HL", 10, 0, GH::High, GH::Low), Obstacle("LH", 10, 0, GH::Low, GH::High)};
  // big = space3, mid = space2, short = nothing.
  c.level->spaceRules = {{3, 2, 0, 0}};
  c.Begin();
  auto names = c.FillTo(20000);

  auto entryOf = [](const std::string& n) {
    static const std::map<std::string, GH> m{{"H", GH::High}, {"M", GH::Mid},   {"L", GH::Low},
                                             {"O", GH::Open}, {"HL", GH::High}, {"LH", GH::Low}};
    return m.at(n);
  };
  auto exitOf = [](const std::string& n) {
    static const std::map<std::string, GH> m{{"H", GH::High}, {"M", GH::Mid},  {"L", GH::Low},
                                             {"O", GH::Open}, {"HL", GH::Low}, {"LH", GH::High}};
    return m.at(n);
  };
  auto expectedGap = [](GH from, GH to) -> std::string {
    if (from == GH::Open || to == GH::Open || from == to) return "";
    if ((from == GH::High && to == GH::Low) || (from == GH::Low && to == GH::High)) return "space3";
    return "space2";
  };

  GH last = GH::Open;
  int bigAfterHighIntoLow = 0, checked = 0;
  for (size_t i = 1; i + 1 < names.size(); ++i) {
    if (IsSpace(names[i])) continue;
    std::string gap = expectedGap(last, entryOf(names[i]));
    if (gap.empty())
      EXPECT_FALSE(IsSpace(names[i + 1])) << "no gap expected after " << names[i] << " at " << i;
    else
      EXPECT_EQ(names[i + 1], gap) << "after " << names[i] << " at " << i;
    if (last == GH::High && entryOf(names[i]) == GH::Low) ++bigAfterHighIntoLow;
    last = exitOf(names[i]);
    ++checked;
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(bigAfterHighIntoLow, 10);
}

TEST(LevelGenerator, LaterSpaceRulesTakeOverPastTheirDistance) {
  Course c;
  c.level->blockDefs = {Obstacle("H", 10, 0, GH::High, GH::High), Obstacle("L", 10, 0, GH::Low, GH::Low)};
  // Authored out of order: sorted at start. Past 100 m the big gap is space5.
  c.level->spaceRules = {{5, 0, 0, 100}, {3, 0, 0, 0}};
  c.Begin();
  auto names = c.FillTo(5000);
  bool sawEarly = false, sawLate = false;
  float x = 0;
  for (auto& n : names) {
    if (n == "space3") {
      EXPECT_LE(x * 0.2f, 100.0f + 2.0f);  // chosen at or before 100 m, placed one block later
      sawEarly = true;
    }
    if (n == "space5") {
      EXPECT_GT(x * 0.2f, 100.0f);
      sawLate = true;
    }
    x += 10;
  }
  EXPECT_TRUE(sawEarly);
  EXPECT_TRUE(sawLate);
}

TEST(LevelGenerator, ThresholdsUnlockStrictlyPastTheirDistance) {
  Course c;
  // 10 m = cursor x 50: the position at x = 50 is not yet past it.
  c.level->blockDefs = {Obstacle("early", 10, 0), Obstacle("late", 10, 10)};
  c.Begin();
  auto names = c.FillTo(2000);
  float x = 0;
  bool sawLate = false;
  for (auto& n : names) {
    if (n == "late") {
      EXPECT_GT(x * 0.2f, 10.0f) << "at x " << x;
      sawLate = true;
    }
    x += 10;
  }
  EXPECT_TRUE(sawLate);
}

TEST(LevelGenerator, MissionRunOutPlacesOnlyTheRunOutBlock) {
  Course c(0, Level::LevelMode::HardMission);
  c.level->levelLength = 500;
  c.level->blockDefs = {Obstacle("A", 2, 0), Obstacle("B", 2, 0)};
  c.level->startBlockPrefab = BlockTemplate("start", 2, 0, true);
  // Big gaps queue space blocks that the run-out must drop.
  c.level->spaceRules = {{1, 1, 1, 0}};
  c.Begin();
  c.FillTo(4000);
  int runOuts = 0;
  for (LevelBlock* b : c.level->enabledBlocks()) {
    float metres = b->transform().position().x * 0.2f;
    const std::string& n = b->gameObject().name;
    if (metres >= 498.6f) {
      EXPECT_EQ(n, "space8") << "at " << metres << " m";
      ++runOuts;
    } else if (metres < 498.2f) {
      EXPECT_NE(n, "space8") << "at " << metres << " m";
    }
  }
  EXPECT_GT(runOuts, 10);
}

TEST(LevelGenerator, ThreeBackgroundsCycleInAFixedOrder) {
  Course c;
  c.level->blockDefs = {Obstacle("A", 10, 0)};
  c.Begin();
  Course::Span(c.bgRegion, -1, 400);
  c.level->UpdateLevel();
  std::vector<std::pair<float, std::string>> bg;
  for (BgBlock* b : c.level->enabledBgBlocks()) bg.push_back({b->transform().position().x, b->gameObject().name});
  std::sort(bg.begin(), bg.end());
  ASSERT_EQ(bg.size(), 20u);
  EXPECT_EQ(bg[0].second, "bgstart");
  std::set<std::string> firstThree{bg[1].second, bg[2].second, bg[3].second};
  EXPECT_EQ(firstThree.size(), 3u);
  for (size_t i = 4; i < bg.size(); ++i) EXPECT_EQ(bg[i].second, bg[i - 3].second) << "position " << i;
}

TEST(LevelGenerator, BlockWithRightEdgeOnTheLeftFaceStays) {
  Course c;
  c.level->blockDefs = {Obstacle("A", 10, 0)};
  c.Begin();
  c.FillTo(100);
  ASSERT_EQ(c.level->EnabledBlockCount(), 10);
  // The start block spans [0, 10]; a face at exactly 10 keeps it.
  c.FillTo(200, 10);
  EXPECT_EQ(c.Names().front(), "start");
  c.FillTo(200, 10.01f);
  EXPECT_NE(c.Names().front(), "start");
  EXPECT_FALSE(c.level->startBlock()->gameObject().activeSelf());
  EXPECT_EQ(c.level->startBlock()->transform().parent(), c.level->poolParent());
}

TEST(LevelGenerator, RecyclingReusesPooledBlocksAndGrowsNothingOnceWarm) {
  Course c(8);
  c.level->blockDefs = {Obstacle("A", 10, 0, GH::Open, GH::Open, 0, 1, 2),
                        Obstacle("B", 10, 0, GH::Open, GH::Open, 0, 1, 1)};
  c.level->spaceRules = {{1, 1, 1, 0}};
  c.Begin();
  // A window 100 wide slides forward 5 units a frame.
  size_t objectsWhenWarm = 0;
  for (int f = 0; f < 2000; ++f) {
    float left = static_cast<float>(f) * 5.0f - 30.0f;
    c.FillTo(left + 100, left);
    if (f == 200) objectsWhenWarm = c.scene->objectCount();
    EXPECT_LE(c.level->EnabledBlockCount(), 12);
  }
  EXPECT_EQ(c.scene->objectCount(), objectsWhenWarm);
  for (auto& pool : c.level->instancePools) EXPECT_LE(pool.size(), 12u);
  EXPECT_EQ(c.pool->activeDiamonds, [&] {
    int n = 0;
    for (LevelBlock* b : c.level->enabledBlocks()) n += static_cast<int>(b->diamondSpawns.size());
    return n;
  }());
}

TEST(LevelGenerator, ResetOfALevelEmptiesItAndTheNextUseStartsWithAFreshStartBlock) {
  Course c(4);
  c.level->blockDefs = {Obstacle("A", 10, 0, GH::Open, GH::Open, 0, 2, 1)};
  c.Begin();
  c.FillTo(100);
  c.level->OnStarted();
  StartBlock* first = c.level->startBlock();
  ASSERT_TRUE(first && first->started());
  first->gameObject().name = "old start";
  size_t pooled = c.level->instancePools[0].size();

  c.level->ResetLevel();
  EXPECT_EQ(c.level->EnabledBlockCount(), 0);
  EXPECT_EQ(c.level->EnabledBgBlockCount(), 0);
  EXPECT_EQ(c.pool->activeDiamonds, 0);
  EXPECT_FALSE(first->started());
  EXPECT_EQ(c.level->cursorIdx(), 0);
  EXPECT_EQ(first->transform().parent(), c.level->poolParent());
  for (LevelBlock* b : c.level->instancePools[0]) {
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_EQ(b->transform().parent(), c.level->poolParent());
  }

  // A level reset while it was not the current one: nothing happens until it
  // is used again, then it begins with a new start block at the origin.
  c.FillTo(100);
  ASSERT_NE(c.level->startBlock(), nullptr);
  EXPECT_FALSE(c.level->startBlock()->started());
  EXPECT_EQ(c.level->startBlock()->transform().position(), Vector3::zero());
  EXPECT_EQ(c.Names().front(), "start");
  EXPECT_EQ(c.level->instancePools[0].size(), pooled);
  // The old start block is gone at the end of the frame, not parked for ever.
  c.scene->Frame(0.02);
  size_t starts = 0, old = 0;
  c.scene->ForEachObject([&](SceneObject& o) {
    starts += o.name == "start";
    old += o.name == "old start";
  });
  EXPECT_EQ(starts, 1u);
  EXPECT_EQ(old, 0u);
}

TEST(LevelGenerator, SameMissionSeedGivesTheSameCourseBlockByBlock) {
  Course c(0, Level::LevelMode::MediumMission);
  c.level->blockDefs = {Obstacle("A", 10, 0, GH::High, GH::High, 20), Obstacle("B", 10, 20, GH::Low, GH::Low, 20),
                        Obstacle("C", 10, 40, GH::Mid, GH::Open, 20), Obstacle("D", 10, 60, GH::Open, GH::Mid, 20)};
  c.level->spaceRules = {{3, 2, 1, 0}};
  SavedSettings& settings = c.UseMissionSeed(31337);
  c.Begin();
  auto first = c.FillTo(3000);
  c.level->ResetLevel();
  // Other draws in between (rewards, the shop) must not change the course.
  c.scene->random().InitState(987);
  for (int i = 0; i < 17; ++i) c.scene->random().Range(0, 100);
  auto second = c.FillTo(3000);
  EXPECT_EQ(first, second);
  std::set<std::string> kinds(first.begin(), first.end());
  EXPECT_GE(kinds.size(), 6u);

  // Another day's seed makes another course.
  settings.SetIntSetting(SavedSettings::Keys::DailyMissionSeed, 271828);
  settings.Start();
  c.level->ResetLevel();
  EXPECT_NE(c.FillTo(3000), first);
}

// An endless course is its run's own: its seed alone makes it, whatever
// else drew from the session's sequence, and the draws leave that sequence
// as they found it.
TEST(LevelGenerator, AnEndlessCourseComesFromItsRunsSeedAlone) {
  Course c(0, Level::LevelMode::MainMode);
  c.level->blockDefs = {Obstacle("A", 10, 0, GH::High, GH::High, 20), Obstacle("B", 10, 20, GH::Low, GH::Low, 20),
                        Obstacle("C", 10, 40, GH::Mid, GH::Open, 20), Obstacle("D", 10, 60, GH::Open, GH::Mid, 20)};
  c.level->spaceRules = {{3, 2, 1, 0}};
  c.Begin();
  c.level->UseRunSeed(4711);
  EXPECT_EQ(c.level->CourseSeed(), 4711);
  c.scene->random().InitState(5);
  const Random::State before = c.scene->random().GetState();
  auto first = c.FillTo(3000);
  const Random::State after = c.scene->random().GetState();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the session's sequence is untouched";
  c.scene->random().InitState(987);
  for (int i = 0; i < 17; ++i) c.scene->random().Range(0, 100);
  c.level->UseRunSeed(4711);
  EXPECT_EQ(c.FillTo(3000), first);
  std::set<std::string> kinds(first.begin(), first.end());
  EXPECT_GE(kinds.size(), 6u);

  c.level->ResetLevel();  // the next run: a seed of its own
  EXPECT_NE(c.level->CourseSeed(), 4711);
  EXPECT_NE(c.FillTo(3000), first);
}

}  // namespace
}  // namespace qm::test
