// The shipped catalogue and the rules every catalogue is checked against.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/catalogue/Attachment.h"
#include "game/catalogue/CostumePieces.h"
#include "game/catalogue/ShopInventory.h"
#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace qm {
namespace {

// Counts are floors, so adding items to the shipped file keeps this passing, while losing a whole
// unlock mode, rarity or prize group fails it.
TEST(Catalogue, ShippedCatalogueLoadsAndHasTheRange) {
  ShopInventory inv = ShopInventory::Load("catalogue.json");
  EXPECT_GE(inv.costumes.size(), 20u);
  EXPECT_GE(inv.backpacks.size(), 10u);

  // Union of the attachments over all costumes. A set drops repeats, so its size reaches
  // kAttachmentTypeCount only when each kind turns up at least once, however many costumes share
  // it.
  std::set<AttachmentType> kinds;
  for (auto& c : inv.costumes) kinds.insert(c.attachments.begin(), c.attachments.end());
  EXPECT_EQ(kinds.size(), static_cast<size_t>(kAttachmentTypeCount)) << "every attachment kind is worn by some costume";

  // Both parameters are generic, so the same helper counts costumes and backpacks although their
  // UnlockOptions enums are separate types.
  auto count = [](const auto& items, auto pred) {
    int n = 0;
    for (auto& it : items) n += pred(it) ? 1 : 0;
    return n;
  };
  // The list holds one pointer, so the body runs once, over the costumes. Backpacks get their own,
  // shorter set of checks below because no rarity is asked of them.
  for (const auto* items : {&inv.costumes}) {
    EXPECT_GT(count(*items, [](auto& c) { return c.UnlockMode == Costume::UnlockOptions::UnlockWithAdViews; }), 0);
    EXPECT_GT(count(*items, [](auto& c) { return c.canBeMissionsPrize; }), 0);
    EXPECT_GT(count(*items, [](auto& c) { return c.isRare; }), 0);
    EXPECT_GT(count(*items, [](auto& c) { return c.isEpic; }), 0);
    EXPECT_GT(count(*items, [](auto& c) { return c.isLegendary; }), 0);
  }
  EXPECT_GT(count(inv.backpacks, [](auto& b) { return b.UnlockMode == Backpack::UnlockOptions::UnlockWithAdViews; }),
            0);
  EXPECT_GT(count(inv.backpacks, [](auto& b) { return b.canBeMissionsPrize; }), 0);
  for (auto& b : inv.backpacks) {
    // These two bounds are stricter than the loader's for hookSize: loading refuses negative
    // sizes, as the broken cases below show, while a shipped pack must also have a size above
    // zero.
    EXPECT_GT(b.ropeColor.a, 0.0f) << b.Uid << " has a visible rope";
    EXPECT_GT(b.hookSize, 0.0f) << b.Uid;
  }
  // The first initially unlocked items are the defaults.
  EXPECT_TRUE(inv.costumes.front().InitiallyUnlocked);
  EXPECT_TRUE(inv.backpacks.front().InitiallyUnlocked);
}

TEST(Catalogue, LookupIsByExactIdInOrder) {
  ShopInventory inv = ShopInventory::Load("catalogue.json");
  // A reference into the inventory's own array. The lookup is compared by address, so it has to
  // return the stored element and not a copy, and the reference holds only while the array is not
  // resized.
  const Costume& second = inv.costumes[1];
  EXPECT_EQ(inv.FindCostume(second.Uid), &second);
  EXPECT_EQ(inv.FindCostume("no-such-item"), nullptr);
  EXPECT_EQ(inv.FindCostume(""), nullptr);
  // Ids share one key space, but each lookup searches its own array.
  EXPECT_EQ(inv.FindBackpack(second.Uid), nullptr);
  // Needs at least three backpacks, which the range test above more than covers.
  EXPECT_EQ(inv.FindBackpack(inv.backpacks[2].Uid), &inv.backpacks[2]);
}

// Default-constructed items, with no file involved. The handle adds 0 to the hook's 2, so the
// total length stays 2 until data sets either field.
TEST(Catalogue, BackpackDefaultsGiveHookLengthTwo) {
  Backpack b;
  EXPECT_FLOAT_EQ(b.hookSize, 2.0f);
  EXPECT_FLOAT_EQ(b.hookHandleSize, 0.0f);
  EXPECT_FLOAT_EQ(b.hookSize + b.hookHandleSize, 2.0f);
  Costume c;
  EXPECT_TRUE(c.attachments.empty());
  EXPECT_EQ(c.UnlockMode, Costume::UnlockOptions::FixedDiamondCost);
}

TEST(Catalogue, PrefabBuildsTheTemplatePlacement) {
  ShopInventory inv = ShopInventory::Load("catalogue.json");
  Scene scene;
  const Backpack& b = inv.backpacks[0];
  SceneObject& pack = scene.Instantiate(b.Prefab);
  // The instance starts with the recipe's position and scale already applied, so code that
  // attaches a pack should treat these as its resting placement, not as an identity transform.
  EXPECT_EQ(pack.transform().localPosition(), b.packModel.position);
  EXPECT_EQ(pack.transform().localScale(), b.packModel.scale);
  // One renderer, a material slot per part, and the zapped look marker.
  auto* r = pack.GetComponent<MeshRenderer>();
  // Stops the test here on failure, because the renderer is dereferenced in the checks that
  // follow.
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->materialCount(), static_cast<int>(b.packModel.parts.size()));
  // Submeshes and material slots pair up by index. With equal counts, part i of the recipe is
  // drawn with material i, which is what the colour loop relies on.
  EXPECT_EQ(r->mesh->subMeshCount(), r->materialCount());
  for (size_t i = 0; i < b.packModel.parts.size(); ++i)
    EXPECT_EQ(r->sharedMaterials()[i]->color, b.packModel.parts[i].color) << b.packModel.parts[i].name;
  ASSERT_NE(pack.GetComponent<Attachment>(), nullptr);
  // The marker has to carry the very material held by the inventory, so the zapped look is set
  // once for the catalogue and not per pack.
  EXPECT_EQ(pack.GetComponent<Attachment>()->zappedMaterial, inv.zappedMaterial);
  // Instances share nothing: a second one is a new tree.
  SceneObject& again = scene.Instantiate(b.Prefab);
  EXPECT_NE(&again, &pack);
}

// Every costume piece and every backpack reads as its own model: no two
// share the same shapes and colours in the same place (a left and a right
// piece are the same model on another bone).
TEST(Catalogue, EveryPieceAndPackIsItsOwnModel) {
  ShopInventory inv = ShopInventory::Load("catalogue.json");
  CostumePieces pieces = CostumePieces::Load("pieces.json");
  // Turns a model into text: shape, red, green, blue, width and height of each part in order.
  // Position, depth and alpha are left out, so two models that differ only in those count as the
  // same and fail the test.
  auto signature = [](const ModelRecipe& m) {
    std::string s;
    for (const ModelPart& p : m.parts)
      s += Str(static_cast<int>(p.shape), p.color.r, p.color.g, p.color.b, p.size.x, p.size.y, ";");
    return s;
  };
  // One set serves pieces and packs. Pieces are prefixed with their bone, which lets a left and a
  // right piece share a model; packs have no prefix, so they must differ from each other by
  // signature alone. The second member of insert's result is false when the text was already
  // there.
  std::set<std::string> seen;
  for (const CostumePiece& p : pieces.pieces)
    EXPECT_TRUE(seen.insert(p.bone + signature(p.model)).second) << p.model.name;
  for (const Backpack& b : inv.backpacks) EXPECT_TRUE(seen.insert(signature(b.packModel)).second) << b.Uid;
  std::set<std::string> colours;
  // Alpha is not part of the key, so two ropes of the same colour but different transparency would
  // count as one and leave the set smaller than the backpack list.
  for (const Backpack& b : inv.backpacks) colours.insert(Str(b.ropeColor.r, b.ropeColor.g, b.ropeColor.b));
  EXPECT_EQ(colours.size(), inv.backpacks.size()) << "every backpack has its own rope colour";
}

// A small valid catalogue; each case breaks one rule.
const char* kBase = R"({
  "costumes": [
    {"Uid": "c1", "ItemName": "One", "material": {"base": "#ff0000"}, "attachments": ["Afro"],
     "UnlockMode": "FixedDiamondCost", "InitiallyUnlocked": true},
    {"Uid": "c2", "ItemName": "Two", "material": {"base": "#00ff00"}, "attachments": [],
     "UnlockMode": "UnlockWithAdViews"}
  ],
  "backpacks": [
    {"Uid": "b1", "ItemName": "Pack", "pack": {"parts": [{"shape": "box", "size": [1, 1, 1], "color": "#808080"}]},
     "hook": {"parts": [{"shape": "cone", "size": [0.1, 0.2, 0.1], "color": "#ffffff"}]},
     "ropeColor": "#ffffff", "visualHookPointLocalPos": [0, 1, 0], "hookPositionForRewardScreen": [0, 0, 0],
     "UnlockMode": "FixedDiamondCost", "InitiallyUnlocked": true}
  ],
  "rareRewards": [{"type": "Coin25", "weight": 1}, {"type": "Outfit", "weight": 1}],
  "epicRewards": [{"type": "Coin50", "weight": 1}],
  "legendaryRewards": [{"type": "Coin500", "weight": 1}, {"type": "Backpack", "weight": 3}]
})";

// One edit to kBase and the error it must cause. The text in from is swapped for to; path is the
// exact place the error must name, and rule is a fragment its message must contain.
struct BrokenCase {
  const char* name;
  const char* from;
  const char* to;
  const char* path;
  const char* rule;
};

// Adds no state of its own; it only carries the parameter, so the test below runs once for each
// BrokenCase in the list.
class CatalogueRules : public ::testing::TestWithParam<BrokenCase> {};

// Guards the broken cases: if the base itself were refused, they could fail to load for a reason
// other than their edit. The base sets no hookSize, so the value 2 also shows that an absent
// member keeps its default.
TEST(CatalogueRulesBase, TheBaseIsValid) {
  DataDocument doc = DataDocument::FromText(kBase, "catalogue.json");
  ShopInventory inv = ShopInventory::FromNode(doc.root());
  EXPECT_EQ(inv.costumes.size(), 2u);
  EXPECT_FLOAT_EQ(inv.backpacks[0].hookSize, 2.0f);
}

TEST_P(CatalogueRules, StopsWithFilePlaceAndRule) {
  const BrokenCase& c = GetParam();
  std::string text = kBase;
  // Finds the first occurrence only. The assertion catches a case that no longer matches after
  // kBase is edited; without it, replace would throw out_of_range on npos.
  size_t at = text.find(c.from);
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, std::string(c.from).size(), c.to);
  DataDocument doc = DataDocument::FromText(text, "catalogue.json");
  try {
    ShopInventory::FromNode(doc.root());
    // Reached only when loading did not throw, which means the broken rule was not enforced.
    FAIL() << "accepted: " << c.name;
  } catch (const DataError& e) {
    EXPECT_EQ(e.file, "catalogue.json");
    // Compared in full, with array indices from zero: an error in the second costume's id must
    // read /costumes/1/Uid. The rule is matched as a fragment, so the rest of the message can be
    // reworded freely.
    EXPECT_EQ(e.path, c.path);
    EXPECT_NE(e.rule.find(c.rule), std::string::npos) << e.rule;
  }
}

// Each from string must first occur at the place to break. "InitiallyUnlocked": true stands in
// both a costume and the backpack, so those cases run on into the next costume's line, and their
// line break and indent must match kBase exactly. The weight-zero case shows that a diamond entry
// which can never be drawn does not satisfy the chest rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueRules,
    ::testing::Values(BrokenCase{"duplicate id across kinds", R"("Uid": "b1")", R"("Uid": "c2")", "/backpacks/0/Uid",
                                 "already used"},
                      BrokenCase{"empty id", R"("Uid": "c2")", R"("Uid": "")", "/costumes/1/Uid", "must not be empty"},
                      BrokenCase{"no initial costume", R"("UnlockMode": "FixedDiamondCost", "InitiallyUnlocked": true},
    {"Uid": "c2")",
                                 R"("UnlockMode": "FixedDiamondCost"},
    {"Uid": "c2")",
                                 "/costumes", "InitiallyUnlocked"},
                      BrokenCase{"chest without diamonds", R"([{"type": "Coin50", "weight": 1}])",
                                 R"([{"type": "Outfit", "weight": 1}])", "/epicRewards", "diamond entry"},
                      BrokenCase{"diamonds at weight zero", R"([{"type": "Coin50", "weight": 1}])",
                                 R"([{"type": "Coin50", "weight": 0}])", "/epicRewards", "diamond entry"},
                      BrokenCase{"negative weight", R"({"type": "Coin25", "weight": 1})",
                                 R"({"type": "Coin25", "weight": -1})", "/rareRewards/0/weight", "in [0"},
                      BrokenCase{"unknown content", R"("type": "Coin25")", R"("type": "Coin30")", "/rareRewards/0/type",
                                 "unknown chest content"},
                      BrokenCase{"unknown attachment", R"(["Afro"])", R"(["Afroo"])", "/costumes/0/attachments/0",
                                 "unknown attachment"},
                      BrokenCase{"unknown unlock mode", R"("UnlockMode": "UnlockWithAdViews")",
                                 R"("UnlockMode": "Free")", "/costumes/1/UnlockMode", "FixedDiamondCost"},
                      BrokenCase{"misspelt flag", R"("InitiallyUnlocked": true},
    {"Uid": "c2")",
                                 R"("InitiallyUnlocked": true, "isLegendery": true},
    {"Uid": "c2")",
                                 "/costumes/0/isLegendery", "unknown member"},
                      BrokenCase{"negative hook size", R"("ropeColor")", R"("hookSize": -1, "ropeColor")",
                                 "/backpacks/0/hookSize", "in [0"},
                      BrokenCase{"missing name", R"("ItemName": "Two", )", "", "/costumes/1/ItemName", ""},
                      BrokenCase{"unknown shape", R"("shape": "box")", R"("shape": "blob")",
                                 "/backpacks/0/pack/parts/0/shape", "must be one of"},
                      BrokenCase{"flat part", R"("size": [1, 1, 1])", R"("size": [1, 0, 1])",
                                 "/backpacks/0/pack/parts/0/size", "must be > 0"},
                      BrokenCase{"huge part", R"("size": [1, 1, 1])", R"("size": [1, 1e9, 1])",
                                 "/backpacks/0/pack/parts/0/size", "within"},
                      BrokenCase{"a model of no parts",
                                 R"("pack": {"parts": [{"shape": "box", "size": [1, 1, 1], "color": "#808080"}]})",
                                 R"("pack": {"parts": []})", "/backpacks/0/pack/parts", "from 1 to 64"}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) {
      // Test names may hold only letters, digits and underscores, so "empty id" becomes empty_id.
      // Names must also stay unique after this, so two cases must not differ in punctuation alone.
      std::string n = i.param.name;
      // The cast to unsigned char matters: isalnum is undefined for negative values, which a plain
      // char can hold.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
}  // namespace qm

namespace qm {
namespace {

struct Item {
  std::string Uid;
  bool eligible;
  bool owned;
};

TEST(DrawLocked, EveryEligibleLockedItemHasTheSameChance) {
  // Eligible and locked: b, d, f, wherever they sit in the array.
  std::vector<Item> items = {{"a", true, true},  {"b", true, false}, {"c", false, false},
                             {"d", true, false}, {"e", true, true},  {"f", true, false}};
  std::map<std::string, int> hits;
  Random random;
  // A fixed seed makes the counts the same on each run, so the tolerance below cannot fail by
  // chance from one run to the next.
  random.InitState(77);
  // Each of the three candidates should be hit about 10000 times. The standard deviation is about
  // 82 hits, and the tolerance of 0.015 allows 450, so an even draw fits easily while a clear bias
  // does not.
  const int n = 30000;
  for (int i = 0; i < n; ++i) {
    const Item* it = ShopInventory::DrawLocked(
        random, items, [](const Item& x) { return x.eligible; }, [](const Item& x) { return x.owned; });
    ASSERT_NE(it, nullptr);
    ++hits[it->Uid];
  }
  // Exactly three ids means that no owned or ineligible item was ever returned; a, c or e would
  // add a fourth entry.
  EXPECT_EQ(hits.size(), 3u);
  for (auto& [uid, count] : hits) EXPECT_NEAR(count / double(n), 1.0 / 3.0, 0.015) << uid;
}

TEST(DrawLocked, NoneLeftOrExactlyOne) {
  std::vector<Item> items = {{"a", true, true}, {"b", false, false}, {"c", true, false}};
  auto eligible = [](const Item& x) { return x.eligible; };
  auto owned = [](const Item& x) { return x.owned; };
  Random random;
  // With c as the sole candidate the result cannot depend on the generator's state, so no seed is
  // set here.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ShopInventory::DrawLocked(random, items, eligible, owned)->Uid, "c");
  // Owning c removes the last candidate: a is owned already and b is not eligible. Callers must
  // therefore handle a null result.
  items[2].owned = true;
  EXPECT_EQ(ShopInventory::DrawLocked(random, items, eligible, owned), nullptr);
  // No candidates means no draw: the shared sequence is left alone.
  random.InitState(5);
  // Records the first value after seed 5, then rewinds to the same seed. Had the empty draw used
  // up a number, the final comparison would see the second value of the sequence instead.
  const uint32_t next = random.NextUInt();
  random.InitState(5);
  ShopInventory::DrawLocked(random, items, eligible, owned);
  EXPECT_EQ(random.NextUInt(), next);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The pieces file: every kind once, on a known bone.
TEST(CostumePieces, ShippedPiecesCoverEveryKind) {
  // Loading already enforces coverage, since a file that lacks a kind is refused in the
  // broken-file test below. The loop therefore only checks that each model was built, with one
  // material per part.
  CostumePieces pieces = CostumePieces::Load("pieces.json");
  for (const CostumePiece& p : pieces.pieces) {
    EXPECT_FALSE(p.model.parts.empty());
    ASSERT_NE(p.model.mesh, nullptr);
    EXPECT_EQ(p.model.materials.size(), p.model.parts.size());
  }
}

// Builds a pieces file with each kind in name-table order. With drop set, the named kind is left
// out; otherwise the string is pasted in raw after the last kind, so it must bring its own leading
// comma. The comma between kinds depends on the index, not on what was written, so the dropped
// kind must not be the one at index 0.
std::string PiecesText(const std::string& extraOrMissing, bool drop) {
  std::string text = "{\"pieces\": {";
  for (int i = 0; i < kAttachmentTypeCount; ++i) {
    const std::string name(kAttachmentTypeNames[static_cast<size_t>(i)]);
    if (drop && name == extraOrMissing) continue;
    // The kinds all get the same plain sphere on a valid bone, so the edited spot is the only
    // thing the loader can object to.
    text += Str(i == 0 ? "" : ",", "\"", name,
                "\": {\"bone\": \"Head\", \"model\": {\"parts\": [{\"shape\": \"sphere\", \"size\": [1, 1, 1], "
                "\"color\": \"#ffffff\"}]}}");
  }
  if (!drop && !extraOrMissing.empty()) text += extraOrMissing;
  return text + "}}";
}

TEST(CostumePieces, BrokenFilesStopWithThePlace) {
  // A missing kind has no place of its own, so the error names the parent and puts the kind in the
  // message. The extra Cape entry also has an empty parts list, yet its error must point at the
  // entry itself, so the kind's name is checked before its model.
  struct Case {
    std::string text;
    const char* path;
    const char* rule;
  } cases[] = {
      {PiecesText("Wizard", true), "/pieces", "'Wizard'"},
      {PiecesText(R"(, "Cape": {"bone": "Head", "model": {"parts": []}})", false), "/pieces/Cape",
       "unknown attachment kind"},
      {[] {
         std::string t = PiecesText("", false);
         // Changes only the first bone in the text, six characters counting the quotes. That
         // belongs to the kind at index 0 of the name table, so reordering the table changes the
         // path expected below.
         t.replace(t.find("\"Head\""), 6, "\"Tail\"");
         return t;
       }(),
       "/pieces/PunkBraceletL/bone", "must be one of"},
  };
  for (const Case& c : cases) {
    DataDocument doc = DataDocument::FromText(c.text, "pieces.json");
    try {
      CostumePieces::FromNode(doc.root());
      // Unlike FAIL, this does not return from the test, so the remaining cases still run after
      // one is wrongly accepted.
      ADD_FAILURE() << "accepted " << c.path;
    } catch (const DataError& e) {
      EXPECT_EQ(e.file, "pieces.json");
      EXPECT_EQ(e.path, c.path);
      EXPECT_NE(e.rule.find(c.rule), std::string::npos) << e.rule;
    }
  }
}

}  // namespace
}  // namespace qm
