/*
 * Builds the shop's catalogue of costumes, backpacks and chest rewards from a data file and
 * refuses one the game could not work with. Load opens the document and FromNode parses it section
 * by section, with small parsers that check each entry by itself. Validate then checks the rules
 * that span entries, such as unique ids and a starting item of each kind. A broken rule throws, so
 * a caller receives either a complete inventory or none. The Find methods afterwards look items up
 * by Uid.
 */
#include "game/catalogue/ShopInventory.h"

#include <array>
#include <initializer_list>
#include <map>

#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"
#include "platform/render/Material.h"

namespace qm {

namespace {

// Indexed by the value of ChestContentType, so the order here must follow that enum. Both
// conversions between type and name use this list.
constexpr std::array<std::string_view, ShopInventory::kChestContentTypeCount> kChestNames = {
    "Coin25",  "Coin50",  "Coin75",  "Coin100", "Coin125", "Coin150",
    "Coin175", "Coin200", "Coin250", "Coin500", "Outfit",  "Backpack",
};

// Costume and Backpack each declare their own UnlockOptions with the same two names, and the
// template lets one parser serve both.
template <class E>
E ParseUnlockMode(const DataNode& n) {
  std::string s = n.asString();
  if (s == "FixedDiamondCost") return E::FixedDiamondCost;
  if (s == "UnlockWithAdViews") return E::UnlockWithAdViews;
  n.Fail("must be \"FixedDiamondCost\" or \"UnlockWithAdViews\"");
}

// Reads one costume and makes its two materials at once, so every costume has its own pair. The
// Uid stands in for a missing material name or icon.
Costume ParseCostume(const DataNode& n) {
  n.AllowOnly({"Uid", "ItemName", "material", "icon", "attachments", "UnlockMode", "InitiallyUnlocked", "isRare",
               "isEpic", "isLegendary", "canBeMissionsPrize"});
  Costume c;
  c.Uid = n.String("Uid");
  c.ItemName = n.String("ItemName");
  DataNode mat = n["material"];
  mat.AllowOnly({"name", "base", "accent"});
  c.material.name = mat.StringOr("name", c.Uid);
  c.material.baseColor = mat["base"].asColor();
  // Without an accent colour, trousers and shoes take the suit's base colour, though still through
  // a separate material.
  c.material.accentColor = mat.has("accent") ? mat["accent"].asColor() : c.material.baseColor;
  c.CostumeMaterial = Material::Create(c.material.name, c.material.baseColor);
  c.AccentMaterial = Material::Create(c.material.name + " accent", c.material.accentColor);
  c.icon = n.StringOr("icon", c.Uid);
  // An empty list is allowed and gives a costume of materials alone, but the key itself has to be
  // there. The upper bound is the number of kinds; a kind listed twice is not filtered out and is
  // stored twice.
  n["attachments"].RequireSize(0, kAttachmentTypeCount);
  n["attachments"].ForEach([&](const DataNode& a, size_t) {
    auto t = ParseAttachmentType(a.asString());
    if (!t) a.Fail("unknown attachment kind '" + a.asString() + "'");
    c.attachments.push_back(*t);
  });
  c.UnlockMode = ParseUnlockMode<Costume::UnlockOptions>(n["UnlockMode"]);
  c.InitiallyUnlocked = n.BoolOr("InitiallyUnlocked", false);
  c.isRare = n.BoolOr("isRare", false);
  c.isEpic = n.BoolOr("isEpic", false);
  c.isLegendary = n.BoolOr("isLegendary", false);
  c.canBeMissionsPrize = n.BoolOr("canBeMissionsPrize", false);
  return c;
}

// `zapped` is handed on to both templates, so it must exist before the first backpack is parsed.
Backpack ParseBackpack(const DataNode& n, const std::shared_ptr<Material>& zapped) {
  n.AllowOnly({"Uid", "ItemName", "pack", "hook", "hookSize", "hookHandleSize", "icon", "ropeColor",
               "visualHookPointLocalPos", "hookPositionForRewardScreen", "UnlockMode", "InitiallyUnlocked", "isRare",
               "isEpic", "isLegendary", "canBeMissionsPrize"});
  Backpack b;
  b.Uid = n.String("Uid");
  b.ItemName = n.String("ItemName");
  // FromNode returns a finished recipe, which MakeTemplate needs because it copies the recipe as
  // it stands. The templates hold copies, so later edits to packModel or hookModel do not reach
  // them.
  b.packModel = ModelRecipe::FromNode(n["pack"], b.Uid + "-pack");
  b.hookModel = ModelRecipe::FromNode(n["hook"], b.Uid + "-hook");
  b.Prefab = b.packModel.MakeTemplate(zapped);
  b.HookPrefab = b.hookModel.MakeTemplate(zapped);
  // The range is checked only when the key is present; otherwise the default from Backpack stays,
  // 2 for the hook and 0 for its handle.
  if (n.has("hookSize")) b.hookSize = n.FloatIn("hookSize", 0.0f, 10.0f);
  if (n.has("hookHandleSize")) b.hookHandleSize = n.FloatIn("hookHandleSize", 0.0f, 10.0f);
  b.icon = n.StringOr("icon", b.Uid);
  b.ropeColor = n["ropeColor"].asColor();
  b.visualHookPointLocalPos = n["visualHookPointLocalPos"].asVector3();
  b.hookPositionForRewardScreen = n["hookPositionForRewardScreen"].asVector3();
  b.UnlockMode = ParseUnlockMode<Backpack::UnlockOptions>(n["UnlockMode"]);
  b.InitiallyUnlocked = n.BoolOr("InitiallyUnlocked", false);
  b.isRare = n.BoolOr("isRare", false);
  b.isEpic = n.BoolOr("isEpic", false);
  b.isLegendary = n.BoolOr("isLegendary", false);
  b.canBeMissionsPrize = n.BoolOr("canBeMissionsPrize", false);
  return b;
}

// Reads the rows of one chest in file order. An empty list gets through here and is refused later
// by Validate, which wants a diamond row in each chest.
std::vector<ShopInventory::ChestRewardSpread> ParseChest(const DataNode& n) {
  std::vector<ShopInventory::ChestRewardSpread> rows;
  n.ForEach([&](const DataNode& r, size_t) {
    r.AllowOnly({"type", "weight"});
    ShopInventory::ChestRewardSpread row;
    auto t = ShopInventory::ParseChestContentType(r.String("type"));
    if (!t) r["type"].Fail("unknown chest content '" + r.String("type") + "'");
    row.type = *t;
    // A weight of 0 is valid and keeps the row in the table, but Validate does not count such a
    // row as a diamond fallback.
    row.weight = r.FloatIn("weight", 0.0f, 1000000.0f);
    rows.push_back(row);
  });
  return rows;
}

}  // namespace

// A value outside the enum gives an empty view rather than an out-of-range read.
std::string_view ShopInventory::ChestContentTypeName(ChestContentType t) {
  auto i = static_cast<int32_t>(t);
  return i >= 0 && i < kChestContentTypeCount ? kChestNames[static_cast<size_t>(i)] : std::string_view{};
}

// Exact, case-sensitive search whose index is the enum value: "Coin75" is found at 2. An unknown
// name gives nullopt, and ParseChest turns that into an error at the row's type.
std::optional<ShopInventory::ChestContentType> ShopInventory::ParseChestContentType(std::string_view name) {
  for (int i = 0; i < kChestContentTypeCount; ++i)
    if (kChestNames[static_cast<size_t>(i)] == name) return static_cast<ChestContentType>(i);
  return std::nullopt;
}

ShopInventory ShopInventory::Load(const std::string& relPath) {
  DataDocument doc = DataDocument::Load(relPath);
  return FromNode(doc.root());
}

// The order matters at both ends: the zapped material comes before the backpacks that capture it,
// and validation runs once all the lists are filled.
ShopInventory ShopInventory::FromNode(const DataNode& root) {
  root.AllowOnly({"costumes", "backpacks", "rareRewards", "epicRewards", "legendaryRewards", "zappedColor"});
  ShopInventory inv;
  // What every pack and hook shows while the player is electrocuted.
  inv.zappedMaterial = Material::Create(
      "Zapped", root.has("zappedColor") ? root["zappedColor"].asColor() : Color{1.0f, 0.96f, 0.6f, 1.0f});
  // One material is shared by every pack and hook template, so a change to it shows on all of
  // them.
  inv.zappedMaterial->lit = false;
  root["costumes"].RequireSize(1, 1000);
  root["backpacks"].RequireSize(1, 1000);
  root["costumes"].ForEach([&](const DataNode& n, size_t) { inv.costumes.push_back(ParseCostume(n)); });
  root["backpacks"].ForEach(
      [&](const DataNode& n, size_t) { inv.backpacks.push_back(ParseBackpack(n, inv.zappedMaterial)); });
  inv.rareRewards = ParseChest(root["rareRewards"]);
  inv.epicRewards = ParseChest(root["epicRewards"]);
  inv.legendaryRewards = ParseChest(root["legendaryRewards"]);
  // Runs ahead of CheckAllRead, so a broken catalogue rule is reported before a key that nothing
  // has read.
  inv.Validate(root.file());
  root.CheckAllRead();
  return inv;
}

// Works on the finished lists rather than the data nodes, which is why it is given the file name
// and rebuilds each entry's path for its messages.
void ShopInventory::Validate(const std::string& file) const {
  // One key space for both kinds: an id may name one item only.
  std::map<std::string, std::string> seen;
  auto checkUid = [&](const std::string& uid, const std::string& where) {
    if (uid.empty()) throw DataError(file, where, "must not be empty");
    // emplace leaves an existing entry alone, so `it` points at the first use. If costume 0 and
    // backpack 2 share an id, the error is placed at /backpacks/2/Uid and names /costumes/0/Uid as
    // the earlier use.
    auto [it, fresh] = seen.emplace(uid, where);
    if (!fresh) throw DataError(file, where, "Uid '" + uid + "' is already used at " + it->second);
  };
  for (size_t i = 0; i < costumes.size(); ++i) checkUid(costumes[i].Uid, Str("/costumes/", i, "/Uid"));
  for (size_t i = 0; i < backpacks.size(); ++i) checkUid(backpacks[i].Uid, Str("/backpacks/", i, "/Uid"));

  // Generic because costumes and backpacks are unrelated types that both have InitiallyUnlocked.
  // An empty list gives false and so fails the check.
  auto anyInitial = [](const auto& items) {
    for (auto& it : items)
      if (it.InitiallyUnlocked) return true;
    return false;
  };
  if (!anyInitial(costumes)) throw DataError(file, "/costumes", "at least one costume must be InitiallyUnlocked");
  if (!anyInitial(backpacks)) throw DataError(file, "/backpacks", "at least one backpack must be InitiallyUnlocked");

  for (size_t i = 0; i < backpacks.size(); ++i) {
    // The negated comparison also catches NaN, which a plain "< 0" would let through.
    if (!(backpacks[i].hookSize >= 0.0f)) throw DataError(file, Str("/backpacks/", i, "/hookSize"), "must be >= 0");
    if (!(backpacks[i].hookHandleSize >= 0.0f))
      throw DataError(file, Str("/backpacks/", i, "/hookHandleSize"), "must be >= 0");
  }

  // Outfit and backpack entries drop out once nothing is left to win, so a
  // chest needs diamonds it can always fall back on.
  auto checkChest = [&](const std::vector<ChestRewardSpread>& rows, const char* name) {
    bool diamonds = false;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!(rows[i].weight >= 0.0f)) throw DataError(file, Str("/", name, "/", i, "/weight"), "must be >= 0");
      // The weight has to be above 0, as a row of weight 0 adds nothing to a weighted choice. A
      // chest with Outfit at 5 and Coin50 at 0 leaves `diamonds` false and is refused.
      if (IsDiamonds(rows[i].type) && rows[i].weight > 0.0f) diamonds = true;
    }
    if (!diamonds)
      throw DataError(file, Str("/", name), "must hold at least one diamond entry (Coin25..Coin500) with weight > 0");
  };
  checkChest(rareRewards, "rareRewards");
  checkChest(epicRewards, "epicRewards");
  checkChest(legendaryRewards, "legendaryRewards");
}

// Returns a pointer into the inventory's own list, or null for an unknown id. It holds only while
// the inventory lives and the list is not changed. Validate keeps ids unique, so the first match
// is the only one.
const Costume* ShopInventory::FindCostume(std::string_view uid) const {
  for (const Costume& c : costumes)
    if (c.Uid == uid) return &c;
  return nullptr;
}

// Searches backpacks alone, so a costume's Uid gives null here even though both kinds share one
// set of ids.
const Backpack* ShopInventory::FindBackpack(std::string_view uid) const {
  for (const Backpack& b : backpacks)
    if (b.Uid == uid) return &b;
  return nullptr;
}

}  // namespace qm
