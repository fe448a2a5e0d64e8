// The level data: the shipped course loads and keeps its promises, and a
// broken file stops with the file, the JSON path and the rule broken.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "LevelFixture.h"
#include "game/level/BlockTemplates.h"
#include "game/level/LevelCatalog.h"
#include "game/level/LevelFactory.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace qm::test {
namespace {

using nlohmann::json;
using Mode = Level::LevelMode;

TEST(LevelData, ShippedCourseLoadsAndRampsUp) {
  auto cat = LevelCatalog::Load();
  const LevelSpec& main = cat->level(Mode::MainMode);
  // Zero length means endless: the loader refuses a length on MainMode, and a mission without one,
  // as two of the broken cases show.
  EXPECT_EQ(main.levelLength, 0);
  EXPECT_GE(main.blocks.size(), 12u);
  EXPECT_GE(main.spaceBlocks.size(), 8u);
  EXPECT_GE(main.bgBlocks.size(), 3u);
  // Sets drop repeats, so the sizes checked below count distinct values, not obstacles.
  std::set<Level::GateHeight> entries;
  std::set<int> thresholds;
  for (auto& b : main.blocks) {
    entries.insert(b.entryHeight);
    thresholds.insert(b.activeAfterDistance);
  }
  // High, Mid and Low must each be the entry of at least one obstacle; an Open entry satisfies
  // none of the three.
  EXPECT_TRUE(entries.count(Level::GateHeight::High) && entries.count(Level::GateHeight::Mid) &&
              entries.count(Level::GateHeight::Low));
  // Six distinct thresholds are enough here; their order in the file is not checked.
  EXPECT_GE(thresholds.size(), 6u) << "thresholds should ramp the difficulty";
  EXPECT_GE(main.spaceRules.size(), 2u);
  EXPECT_FALSE(main.initialBlockChoices.empty());

  // Missions grow longer from easy to hard, and each water has its own colour.
  int easy = cat->level(Mode::EasyMission).levelLength, medium = cat->level(Mode::MediumMission).levelLength,
      hard = cat->level(Mode::HardMission).levelLength;
  EXPECT_LT(easy, medium);
  EXPECT_LT(medium, hard);
  std::set<uint32_t> colours;
  for (Mode m : {Mode::MainMode, Mode::EasyMission, Mode::MediumMission, Mode::HardMission}) {
    Color c = cat->level(m).waterColour;
    // Packs each colour into one integer, eight bits a channel, so that a set can compare them:
    // pure red gives 255 << 16. The fraction is cut off, so two waters less than one step apart in
    // every channel can fall together and fail the count below. Alpha is left out.
    colours.insert((uint32_t(c.r * 255) << 16) | (uint32_t(c.g * 255) << 8) | uint32_t(c.b * 255));
  }
  EXPECT_EQ(colours.size(), 4u);

  // Every obstacle has ground to bite into; the course has electrified parts
  // and diamonds.
  int ground = Layers::LayerIndex("Ground"), deadly = 0, diamonds = 0;
  for (auto& b : main.blocks) {
    // The level entry holds only a block's name; the parts and diamonds come from the catalog's
    // spec for that name. A block listed twice is counted twice in the totals.
    const BlockSpec& s = cat->block(b.block);
    bool hasGround = false;
    for (auto& p : s.parts) {
      // One part must be both solid and on the Ground layer; a solid part elsewhere plus a ground
      // part without a collider does not count.
      hasGround = hasGround || (p.collider && p.layer == ground);
      deadly += p.tag == "DeadlyTouch";
    }
    EXPECT_TRUE(hasGround) << b.block;
    diamonds += static_cast<int>(s.diamonds.size());
  }
  // These are totals over the whole obstacle list, so a single obstacle may lack electrified parts
  // or diamonds, while ground is demanded of each one above.
  EXPECT_GT(deadly, 12);
  EXPECT_GT(diamonds, 40);
}

// A small valid course, mutated by each case below.
json ValidLevels() {
  // The single letters are block names that ValidBlocks supplies. Several lists sit right at their
  // lower limit (one obstacle, three backgrounds, eight space blocks), so taking away one entry is
  // enough to break a rule. In initialBlockChoices, 0 names the first obstacle and negative
  // numbers name space blocks, with -1 for space block 0.
  json level = {
      {"levelLength", 0},
      {"waterColour", "#2DF35B"},
      {"startBlock", "s"},
      {"startBgBlock", "g"},
      {"spaceBlocks", json::array()},
      {"blocks", json::array({{{"block", "a"},
                               {"cacheWarmCount", 1},
                               {"activeAfterDistance", 0},
                               {"entryHeight", "High"},
                               {"exitHeight", "Low"},
                               {"minDistBetweenSameBlocks", 10}}})},
      {"spaceRules", json::array({{{"bigGap", 3}, {"midGap", 2}, {"shortGap", 1}, {"activeAfterDistance", 0}}})},
      {"bgBlocks",
       json::array({{{"block", "g"}, {"count", 1}}, {{"block", "g2"}, {"count", 1}}, {{"block", "g3"}, {"count", 1}}})},
      {"initialBlockChoices", json::array({-1, 0})}};
  // Eight entries may share one block name. The bigGap of 3 above stays within these eight, while
  // a gap of 9 is refused.
  for (int i = 0; i < 8; ++i) level["spaceBlocks"].push_back({{"block", "p"}, {"cacheWarmCount", 1}});
  // Both regions must reach the line y = 0, z = 0. With offset y 0 and half extent 5 they cover -5
  // to 5 on y.
  json doc = {{"diamonds", {{"warmCount", 4}, {"radius", 0.5}, {"colour", "#ffffff"}}},
              {"spawnRegion", {{"offset", {10, 0, 0}}, {"halfExtents", {20, 5, 5}}}},
              {"bgSpawnRegion", {{"offset", {10, 0, 0}}, {"halfExtents", {20, 5, 5}}}},
              {"levels", json::object()}};
  doc["levels"]["MainMode"] = level;
  for (const char* m : {"EasyMission", "MediumMission", "HardMission"}) {
    // Assigning a json value copies it, so the length set next changes this mission alone and
    // MainMode keeps its 0.
    doc["levels"][m] = level;
    doc["levels"][m]["levelLength"] = 300;
  }
  return doc;
}

// Maps block name to the text of its file. FromTexts takes texts, so a case that edits a block has
// to parse it, change it and dump it again.
std::map<std::string, std::string> ValidBlocks() {
  auto block = [](const char* kind) {
    // A box runs from its lower left to its upper right corner, here 10 wide like the block's
    // xSize.
    json parts = json::array({{{"box", {{"from", {0, 8}}, {"to", {10, 12}}}}, {"layer", "Ground"}}});
    // A background gets a part with a depth and no physics layer, since the loader refuses solid
    // backgrounds.
    if (std::string(kind) == "background")
      parts = json::array({{{"box", {{"from", {0, 0}}, {"to", {10, 12}}}}, {"z", 30}}});
    return json{{"kind", kind}, {"xSize", 10}, {"parts", parts}}.dump();
  };
  return {{"s", block("start")},      {"a", block("obstacle")},    {"p", block("space")},
          {"g", block("background")}, {"g2", block("background")}, {"g3", block("background")}};
}

// The baseline for the broken cases: as the unchanged data loads, an error there comes from the
// one change the case makes.
TEST(LevelData, SmallValidCourseLoads) {
  auto cat = LevelCatalog::FromTexts(ValidLevels().dump(), ValidBlocks());
  EXPECT_EQ(cat->level(Mode::HardMission).levelLength, 300);
  EXPECT_EQ(cat->level(Mode::MainMode).initialBlockChoices, (std::vector<int32_t>{-1, 0}));
}

// One change to the valid course and the error it must cause. The last three fields describe the
// expected DataError; `value` is ignored when `remove` is set.
struct BrokenCase {
  // Also becomes the test's name suffix, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  const char* pointer;  // JSON pointer into levels.json, or "block:NAME/pointer" into a block file
  json value;           // the new value (null with `remove` removes it)
  bool remove;
  const char* file;
  // Where the error is reported, which can differ from `pointer`: removing an array entry is
  // reported on the array, and a missing block file has an empty path.
  const char* path;
  // A piece of the rule text, not the whole message.
  const char* ruleHas;
};

class BrokenData : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenData, StopsWithFilePathAndRule) {
  const BrokenCase& c = GetParam();
  json levels = ValidLevels();
  auto blocks = ValidBlocks();
  std::string ptr = c.pointer;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (ptr.rfind("block:", 0) == 0) {
    std::string rest = ptr.substr(6);
    // "block:a/parts/0/layer" leaves "a/parts/0/layer", which splits into the block name "a" and
    // the pointer "/parts/0/layer". The slash stays with the pointer, because a JSON pointer must
    // begin with one.
    std::string name = rest.substr(0, rest.find('/'));
    json b = json::parse(blocks.at(name));
    // Assigning through a pointer adds a key that is absent, which is how g2's part gains a
    // `collider` and g3 its `diamonds`.
    json::json_pointer p(rest.substr(rest.find('/')));
    if (c.remove)
      b[p.parent_pointer()].erase(p.back());
    else
      b[p] = c.value;
    blocks[name] = b.dump();
  } else {
    json::json_pointer p(ptr);
    // Removal goes through the parent. An object erases by key but an array needs an index, so the
    // last token is turned into a number: "/levels/MainMode/bgBlocks/2" erases element 2 and
    // leaves two backgrounds.
    if (c.remove) {
      json& parent = levels[p.parent_pointer()];
      if (parent.is_array())
        parent.erase(static_cast<size_t>(std::stoul(p.back())));
      else
        parent.erase(p.back());
    } else {
      levels[p] = c.value;
    }
  }
  try {
    LevelCatalog::FromTexts(levels.dump(), blocks);
    // Reached only if loading threw nothing. An exception of another type is not caught here, and
    // gtest reports it as a failure.
    FAIL() << "loaded broken data: " << c.name;
  } catch (const DataError& e) {
    // File and path must match exactly, while the rule only has to contain the expected words, so
    // its wording can change around them.
    EXPECT_EQ(e.file, c.file) << e.what();
    EXPECT_EQ(e.path, c.path) << e.what();
    EXPECT_NE(e.rule.find(c.ruleHas), std::string::npos) << e.what();
  }
}

// The numbers sit just past what the valid course allows. Choice 1 fails because obstacle 0 is the
// only one; choice -9 means space block 8, while the eight blocks are numbered 0 to 7. An offset y
// of 6 with half extent 5 covers 1 to 11 and so misses y = 0. For the missing block file, the
// error's rule must name the level entry that asked for it.
INSTANTIATE_TEST_SUITE_P(
    Rules, BrokenData,
    ::testing::Values(
        BrokenCase{"gap_beyond_space_blocks", "/levels/MainMode/spaceRules/0/bigGap", 9, false, "assets/levels.json",
                   "/levels/MainMode/spaceRules/0/bigGap", "space block 9"},
        BrokenCase{"mission_without_run_out", "/levels/EasyMission/spaceBlocks/7", nullptr, true, "assets/levels.json",
                   "/levels/EasyMission/spaceBlocks", "eight space blocks"},
        BrokenCase{"two_backgrounds", "/levels/MainMode/bgBlocks/2", nullptr, true, "assets/levels.json",
                   "/levels/MainMode/bgBlocks", "three background"},
        BrokenCase{"no_obstacles", "/levels/MainMode/blocks", json::array(), false, "assets/levels.json",
                   "/levels/MainMode/blocks", "at least one obstacle"},
        BrokenCase{"initial_choice_beyond_obstacles", "/levels/MainMode/initialBlockChoices/1", 1, false,
                   "assets/levels.json", "/levels/MainMode/initialBlockChoices/1", "names obstacle 1"},
        BrokenCase{"initial_choice_beyond_spaces", "/levels/MainMode/initialBlockChoices/0", -9, false,
                   "assets/levels.json", "/levels/MainMode/initialBlockChoices/0", "names space block 8"},
        BrokenCase{"region_misses_the_cursor_line", "/spawnRegion/offset", json::array({10, 6, 0}), false,
                   "assets/levels.json", "/spawnRegion", "y = 0, z = 0"},
        BrokenCase{"unknown_gate", "/levels/HardMission/blocks/0/entryHeight", "Top", false, "assets/levels.json",
                   "/levels/HardMission/blocks/0/entryHeight", "\"High\""},
        BrokenCase{"space_block_as_obstacle", "/levels/MainMode/blocks/0/block", "p", false, "assets/levels.json",
                   "/levels/MainMode/blocks/0/block", "a space block where an obstacle block"},
        BrokenCase{"endless_level_with_length", "/levels/MainMode/levelLength", 100, false, "assets/levels.json",
                   "/levels/MainMode/levelLength", "no length"},
        BrokenCase{"mission_without_length", "/levels/MediumMission/levelLength", 0, false, "assets/levels.json",
                   "/levels/MediumMission/levelLength", "length > 0"},
        BrokenCase{"block_name_leaving_the_folder", "/levels/MainMode/startBlock", "../s", false, "assets/levels.json",
                   "/levels/MainMode/startBlock", "lower-case"},
        BrokenCase{"missing_block_file", "/levels/MainMode/blocks/0/block", "nope", false, "assets/blocks/nope.json",
                   "", "/levels/MainMode/blocks/0/block"},
        BrokenCase{"block_without_width", "block:a/xSize", 0, false, "assets/blocks/a.json", "/xSize", "in (0, 1000]"},
        BrokenCase{"unknown_layer", "block:a/parts/0/layer", "Roof", false, "assets/blocks/a.json", "/parts/0/layer",
                   "no physics layer"},
        BrokenCase{"inverted_box", "block:a/parts/0/box/to", json::array({-1, 12}), false, "assets/blocks/a.json",
                   "/parts/0/box", "below and left"},
        BrokenCase{"solid_background", "block:g2/parts/0/collider", true, false, "assets/blocks/g2.json",
                   "/parts/0/collider", "cannot be solid"},
        BrokenCase{"diamonds_in_background", "block:g3/diamonds", json::array({json::array({1, 1})}), false,
                   "assets/blocks/g3.json", "/diamonds", "no diamonds"}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

// The shipped course, built as the scene builder builds it, in a real
// physics world: the first screens of the endless level have ground to bite
// into, and electrified parts and diamonds on the right layers.
TEST(LevelData, ShippedLevelBuildsLiveBlocks) {
  Scene scene;
  PhysicsWorld2D::For(scene);
  auto cat = LevelCatalog::Load();
  // The pool comes first because the level is handed a pointer to it.
  DiamondPool& pool = LevelFactory::BuildDiamondPool(scene, *cat);
  SceneObject& player = scene.CreateObject("Player centre");
  Level& level = LevelFactory::Build(scene, Mode::MainMode, {nullptr, nullptr, &pool, &player.transform()}, *cat);
  // Starts must run before the first UpdateLevel, since the level builds its block pools in them.
  scene.RunStarts();
  level.UpdateLevel();
  ASSERT_GE(level.EnabledBlockCount(), 3);
  ASSERT_GE(level.EnabledBgBlockCount(), 2);
  ASSERT_NE(level.startBlock(), nullptr);
  EXPECT_EQ(level.enabledBlocks().front()->gameObject().name, "start");
  // The opening stretch is open water under the roof: the first electrified
  // parts come a few screens on.
  player.transform().SetPosition({110, 0, 0});
  // Order matters: the frame moves the region to the player, and only then can UpdateLevel fill
  // the track around x = 110.
  scene.Frame(1.0 / 60);  // the spawn region follows the player
  level.UpdateLevel();

  int ground = Layers::LayerIndex("Ground");
  std::vector<Collider2D*> colliders;
  for (LevelBlock* b : level.enabledBlocks()) b->gameObject().GetComponentsInChildren(colliders);
  int onGround = 0, deadly = 0;
  for (Collider2D* c : colliders) {
    onGround += c->gameObject().layer == ground;
    deadly += c->gameObject().CompareTag("DeadlyTouch");
  }
  EXPECT_GT(onGround, 2);
  EXPECT_GT(deadly, 0);
  EXPECT_GT(pool.activeDiamonds, 5);
  for (LevelBlock* b : level.enabledBlocks())
    for (Diamond* d : b->diamonds()) {
      // A lent diamond must be a trigger on its own layer, so that the player's body passes
      // through it instead of bumping into it.
      auto* trigger = d->GetComponent<Collider2D>();
      ASSERT_NE(trigger, nullptr);
      EXPECT_TRUE(trigger->isTrigger());
      EXPECT_EQ(d->gameObject().layer, Layers::LayerIndex("Diamond"));
    }

  // The spawn regions travel with the followed point.
  player.transform().SetPosition({500, 0, 0});
  // One short frame carries the region the whole way, without UpdateLevel; the catalog's offset is
  // added to the followed point.
  scene.Frame(0.02);
  EXPECT_NEAR(level.spawnRegion->position().x, 500 + cat->spawnRegion.offset.x, 1e-3f);
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

// An electrified pillar that rises from the water darkens into it: the
// part below the cut a little above the water line is a piece of its own,
// drawn without the glow, its colour at the cut the glowing colour and
// darker towards its foot. One wholly above the water has no such piece.
TEST(LevelLook, ALivePillarDarkensIntoTheWater) {
  auto blocks = ValidBlocks();
  // Replaces obstacle "a" with two pillars of the same colour: "deep" spans y -10 to 0 and crosses
  // the water line set below, "high" spans 2 to 6 and stays clear of it.
  blocks["a"] = json{{"kind", "obstacle"},
                     {"xSize", 10},
                     {"parts", json::array({{{"name", "deep"},
                                             {"box", {{"from", {2, -10}}, {"to", {4, 0}}}},
                                             {"layer", "Hazard"},
                                             {"tag", "DeadlyTouch"},
                                             {"colour", "#ffd83a"}},
                                            {{"name", "high"},
                                             {"box", {{"from", {6, 2}}, {"to", {8, 6}}}},
                                             {"layer", "Hazard"},
                                             {"tag", "DeadlyTouch"},
                                             {"colour", "#ffd83a"}}})}}
                    .dump();
  auto cat = LevelCatalog::FromTexts(ValidLevels().dump(), blocks);
  // Set before the template is made and instantiated, because the pillar is cut relative to this
  // line. It leaves the lowest 2.5 of "deep" under water.
  cat->materials->waterLine = -7.5f;
  Scene scene;
  SceneObject& block = scene.Instantiate(LevelFactory::TemplateFor(*cat, "a"));
  // Looks exactly two levels down: parts are children of the block root, and their drawn pieces
  // are children of the parts. Returns null when there is no such piece, which the check on "high"
  // relies on.
  auto find = [&](const char* part, const char* child) -> MeshRenderer* {
    for (size_t i = 0; i < block.transform().childCount(); ++i) {
      Transform* p = block.transform().GetChild(i);
      if (p->gameObject().name != part) continue;
      for (size_t k = 0; k < p->childCount(); ++k)
        if (p->GetChild(k)->gameObject().name == child)
          return p->GetChild(k)->gameObject().GetComponent<MeshRenderer>();
    }
    return nullptr;
  };
  MeshRenderer* sunk = find("deep", "SunkCore");
  ASSERT_NE(sunk, nullptr);
  EXPECT_EQ(find("high", "SunkCore"), nullptr);
  EXPECT_NE(find("high", "Core"), nullptr);
  // Red alone is enough to check, as the part's colour has full red and a glow taken from it would
  // show there.
  EXPECT_EQ(sunk->sharedMaterial()->emission.r, 0.0f) << "no glow under the water";
  const Mesh& m = *sunk->mesh;
  float top = -1e9f, foot = 1e9f;
  for (const Vector3& v : m.vertices) top = std::max(top, v.y), foot = std::min(foot, v.y);
  // Vertex heights are compared directly with the box's numbers, so the mesh must be in block
  // coordinates. The cut is expected near -5.
  EXPECT_NEAR(top, -7.5f + 2.5f, 0.3f) << "cut a little above the water";
  // The core's foot lies 0.22 inside the box's lower edge, at -9.78.
  EXPECT_NEAR(foot, -10.0f + 0.22f, 0.05f);
  // Keeps the brightest vertex at the cut and the darkest at the foot. The starting 1 in atFoot
  // stands for no vertex yet and is swapped for 99 at the first match, so a first sum of 1.4 is
  // kept as 1.4.
  float atCut = 0, atFoot = 1;
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const float lum = m.colors[i].r + m.colors[i].g + m.colors[i].b;
    if (std::fabs(m.vertices[i].y - top) < 1e-3f) atCut = std::max(atCut, lum);
    if (std::fabs(m.vertices[i].y - foot) < 1e-3f) atFoot = std::min(atFoot == 1 ? 99.0f : atFoot, lum);
  }
  // Full #ffd83a sums to (255 + 216 + 58) / 255, about 2.07, so hardly any darkening is tolerated
  // at the cut. The foot must then stay below about 0.83.
  EXPECT_GT(atCut, 2.0f) << "the glowing colour at the cut";
  EXPECT_LT(atFoot, atCut * 0.4f) << "dark at the foot";
}

}  // namespace
}  // namespace qm::test
