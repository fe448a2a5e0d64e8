// Run records on their own: what one holds comes back bit for bit, a long
// run stays small, and every kind of damage is refused with its reason
// (a damaged file on disk moved aside, never overwritten).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "SharedStateSupport.h"
#include "game/records/RunRecord.h"

namespace qm {
namespace {

// Builds run records and paths in memory, encodes them and checks what decoding returns, including
// the reason given when bytes are refused. A record keeps input as a rising list of step numbers
// at which the button flips, beginning with a press: three presses give 0, 37, 60, 97, 120, 157.
// Decode and Load return an empty result on failure and explain it in the error text, which stays
// empty when the file merely does not exist. The last test goes through a real folder to cover
// permissions and the moving aside of a damaged file.
RunRecord Sample(uint32_t presses = 3) {
  RunRecord r;
  r.gameVersion = "9.9.9";
  r.mode = LevelMode::MediumMission;
  r.seed = 424242;
  r.backpack = "b.rocket";
  for (uint32_t i = 0; i < presses; ++i) {
    r.changes.push_back(i * 60);       // press
    r.changes.push_back(i * 60 + 37);  // release
  }
  r.steps = presses * 60 + 10;
  r.distanceCm = 12345;
  r.diamonds = 7;
  r.end = RunRecord::End::Electrocuted;
  return r;
}

TEST(RunRecord, WhatIsWrittenIsReadBackExactlyAndALongRunStaysSmall) {
  const RunRecord r = Sample();
  std::string error;
  auto back = RunRecord::Decode(r.Encode(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->gameVersion, r.gameVersion);
  EXPECT_EQ(back->mode, r.mode);
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->backpack, r.backpack);
  EXPECT_EQ(back->changes, r.changes);
  EXPECT_EQ(back->steps, r.steps);
  EXPECT_EQ(back->ResultJson(), r.ResultJson());
  // 12345 cm is written as 123.45 m, and three presses give 3 * 60 + 10 = 190 steps.
  EXPECT_EQ(r.ResultJson(), R"({"distance_m":123.45,"diamonds":7,"ended":"Electrocuted","steps":190})");
  EXPECT_TRUE(back->HeldAt(0));
  // A change takes effect on its own step: held from 0 through 36, released at 37, pressed again
  // at 60.
  EXPECT_TRUE(back->HeldAt(36));
  EXPECT_FALSE(back->HeldAt(37));
  EXPECT_TRUE(back->HeldAt(60));

  // Five minutes at 50 steps a second with a press and a release a second.
  const RunRecord longRun = Sample(300);
  // 600 changes in under 2000 bytes leaves about three bytes each; plain four-byte numbers would
  // already take 2400.
  EXPECT_LT(longRun.Encode().size(), 2000u);
}

TEST(RunRecord, DamageOfEveryKindIsRefusedWithItsReason) {
  const std::string good = Sample().Encode();
  auto edited = [&](size_t at, char c) {
    std::string s = good;
    s[at] = c;
    return s;
  };
  // The expected reasons also fix which check speaks first. The huge case is nothing but Q and so
  // has no valid start either, yet it must be refused for its size.
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty", "", "not a run record"},
      {"another file", "PNG\x89 and more bytes", "not a run record"},
      {"truncated", good.substr(0, good.size() - 9), "checksum"},
      {"one input edited", edited(good.size() - 12, static_cast<char>(good[good.size() - 12] ^ 1)), "checksum"},
      {"another format", edited(5, 2), "format 2"},
      {"huge", std::string(RunRecord::kMaxBytes + 1, 'Q'), "more than a run can take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(RunRecord::Decode(c.bytes, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // Well-formed bytes that break a rule, with a checksum made to fit.
  RunRecord late = Sample();
  // The run ends at step 190, so this change falls at 195. Encode does not object and adds a
  // matching checksum, which lets Decode get as far as its rules.
  late.changes.push_back(late.steps + 5);
  std::string error;
  EXPECT_FALSE(RunRecord::Decode(late.Encode(), error));
  EXPECT_NE(error.find("after the run's end"), std::string::npos) << error;
  RunRecord none = Sample();
  none.changes.clear();
  EXPECT_FALSE(RunRecord::Decode(none.Encode(), error));
  EXPECT_NE(error.find("has none"), std::string::npos) << error;
}

TEST(RunRecord, APathComesBackToTheHundredthAndIsReadBetweenSteps) {
  RunPath p;
  for (int i = 0; i < 500; ++i) {
    RunPath::Point q;
    q.x = 0.37f * static_cast<float>(i);
    q.y = -3.0f + std::sin(static_cast<float>(i) * 0.1f);
    q.angle = static_cast<float>(i % 90) - 45.0f;
    // The rope alternates every 40 points, on for 0 to 39 and off for 40 to 79, so the path covers
    // both attaching and letting go.
    q.rope = (i / 40) % 2 == 0;
    q.hookX = q.rope ? 10.0f * static_cast<float>(i / 40) : 0.0f;
    q.hookY = q.rope ? 8.0f : 0.0f;
    q.stretch = q.rope ? 1.0f : 0.0f;
    p.points.push_back(q);
  }
  std::string error;
  const std::string bytes = p.Encode();
  // 4000 bytes for 500 points, while six plain four-byte numbers a point would take 12,000.
  EXPECT_LT(bytes.size(), 500u * 8) << "a few bytes a step";
  auto back = RunPath::Decode(bytes, error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->points.size(), p.points.size());
  for (size_t i = 0; i < p.points.size(); ++i) {
    // Rounding to a hundredth is off by at most 0.005; the remainder of the tolerance absorbs
    // float error.
    EXPECT_NEAR(back->points[i].x, p.points[i].x, 0.006f);
    EXPECT_NEAR(back->points[i].y, p.points[i].y, 0.006f);
    EXPECT_NEAR(back->points[i].angle, p.points[i].angle, 0.06f);
    EXPECT_EQ(back->points[i].rope, p.points[i].rope);
    EXPECT_NEAR(back->points[i].hookX, p.points[i].hookX, 0.006f);
  }
  // Halfway between points 10 and 11: x is 3.70 and 4.07 there, so about 3.885 is expected.
  EXPECT_NEAR(back->At(10.5f).x, (p.points[10].x + p.points[11].x) / 2, 0.01f);
  EXPECT_NEAR(back->At(1e6f).x, p.points.back().x, 0.01f) << "past the end it stays at the end";
  // Half the bytes must be refused outright, not returned as a shorter path.
  std::string cut = bytes.substr(0, bytes.size() / 2);
  EXPECT_FALSE(RunPath::Decode(cut, error));
}

TEST(RunRecord, OnDiskADamagedRecordIsMovedAsideAndAMissingOneIsNoError) {
  test::TempFolder dir("qm-record");
  const std::string path = dir.path() + "/best.qmrun";
  std::string error;
  EXPECT_FALSE(RunRecord::Load(path, error));
  EXPECT_EQ(error, "");
  ASSERT_TRUE(Sample().Save(path, error)) << error;
  // Readable and writable by the owner alone; the comparison is exact, so any further permission
  // fails it.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(RunRecord::Load(path, error)) << error;
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // Load opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "QMRUN broken";
  EXPECT_FALSE(RunRecord::Load(path, error));
  EXPECT_NE(error.find("moved aside to"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(path));
  size_t aside = 0;
  // Each comparison adds 0 or 1, counting the names that begin with the damaged prefix.
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    aside += e.path().filename().string().find("best.qmrun.damaged-") == 0;
  EXPECT_EQ(aside, 1u);
}

}  // namespace
}  // namespace qm
