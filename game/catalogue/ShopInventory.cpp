#include "game/catalogue/ShopInventory.h"

#include <array>
#include <initializer_list>
#include <map>

#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"

namespace qm {

namespace {

constexpr std::array<std::string_view, ShopInventory::kChestContentTypeCount> kChestNames = {
    "Coin25", "Coin50", "Coin75", "Coin100", "Coin125", "Coin150",
    "Coin175", "Coin200", "Coin250", "Coin500", "Outfit", "Backpack",
};

// Members outside the list are refused with the list of those allowed: a
// misspelt flag would otherwise silently read as false.
void OnlyMembers(const DataNode& n, std::initializer_list<std::string_view> allowed) {
  if (!n.isObject()) n.Fail("must be an object");
  for (const std::string& key : n.keys()) {
    bool known = false;
    for (auto a : allowed) known = known || a == key;
    if (!known) n[key].Fail("unknown member (allowed: " + [&] {
      std::string s;
      for (auto a : allowed) s += (s.empty() ? "" : ", ") + std::string(a);
      return s;
    }() + ")");
  }
}

template <class E>
E ParseUnlockMode(const DataNode& n) {
  std::string s = n.asString();
  if (s == "FixedDiamondCost") return E::FixedDiamondCost;
  if (s == "UnlockWithAdViews") return E::UnlockWithAdViews;
  n.Fail("must be \"FixedDiamondCost\" or \"UnlockWithAdViews\"");
}

ModelPart::Shape ParseShape(const DataNode& n) {
  static const std::map<std::string, ModelPart::Shape> kShapes = {
      {"box", ModelPart::Shape::Box},           {"sphere", ModelPart::Shape::Sphere},
      {"capsule", ModelPart::Shape::Capsule},   {"cylinder", ModelPart::Shape::Cylinder},
      {"cone", ModelPart::Shape::Cone},         {"torus", ModelPart::Shape::Torus},
  };
  auto it = kShapes.find(n.asString());
  if (it == kShapes.end()) n.Fail("must be one of box, sphere, capsule, cylinder, cone, torus");
  return it->second;
}

ModelRecipe ParseModel(const DataNode& n, const std::string& defaultName) {
  OnlyMembers(n, {"name", "position", "rotation", "scale", "parts"});
  ModelRecipe m;
  m.name = n.StringOr("name", defaultName);
  if (n.has("position")) m.position = n["position"].asVector3();
  if (n.has("rotation")) m.rotation = n["rotation"].asVector3();
  if (n.has("scale")) m.scale = n["scale"].asVector3();
  n["parts"].ForEach([&](const DataNode& p, size_t i) {
    OnlyMembers(p, {"name", "shape", "position", "rotation", "size", "color"});
    ModelPart part;
    part.name = p.StringOr("name", Str(m.name, "-part", i));
    part.shape = ParseShape(p["shape"]);
    if (p.has("position")) part.position = p["position"].asVector3();
    if (p.has("rotation")) part.rotation = p["rotation"].asVector3();
    part.size = p["size"].asVector3();
    if (part.size.x <= 0 || part.size.y <= 0 || part.size.z <= 0) p["size"].Fail("every extent must be > 0");
    part.color = p["color"].asColor();
    m.parts.push_back(part);
  });
  if (m.parts.empty()) n["parts"].Fail("must hold at least one part");
  return m;
}

Costume ParseCostume(const DataNode& n) {
  OnlyMembers(n, {"Uid", "ItemName", "material", "icon", "attachments", "UnlockMode", "InitiallyUnlocked", "isRare",
                  "isEpic", "isLegendary", "canBeMissionsPrize"});
  Costume c;
  c.Uid = n.String("Uid");
  c.ItemName = n.String("ItemName");
  DataNode mat = n["material"];
  OnlyMembers(mat, {"name", "base", "accent"});
  c.material.name = mat.StringOr("name", c.Uid);
  c.material.baseColor = mat["base"].asColor();
  c.material.accentColor = mat.has("accent") ? mat["accent"].asColor() : c.material.baseColor;
  c.icon = n.StringOr("icon", c.Uid);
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

Backpack ParseBackpack(const DataNode& n) {
  OnlyMembers(n, {"Uid", "ItemName", "pack", "hook", "hookSize", "hookHandleSize", "icon", "ropeColor",
                  "visualHookPointLocalPos", "hookPositionForRewardScreen", "UnlockMode", "InitiallyUnlocked",
                  "isRare", "isEpic", "isLegendary", "canBeMissionsPrize"});
  Backpack b;
  b.Uid = n.String("Uid");
  b.ItemName = n.String("ItemName");
  b.packModel = ParseModel(n["pack"], b.Uid + "-pack");
  b.hookModel = ParseModel(n["hook"], b.Uid + "-hook");
  b.Prefab = b.packModel.MakeTemplate();
  b.HookPrefab = b.hookModel.MakeTemplate();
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

std::vector<ShopInventory::ChestRewardSpread> ParseChest(const DataNode& n) {
  std::vector<ShopInventory::ChestRewardSpread> rows;
  n.ForEach([&](const DataNode& r, size_t) {
    OnlyMembers(r, {"type", "weight"});
    ShopInventory::ChestRewardSpread row;
    auto t = ShopInventory::ParseChestContentType(r.String("type"));
    if (!t) r["type"].Fail("unknown chest content '" + r.String("type") + "'");
    row.type = *t;
    row.weight = r.FloatIn("weight", 0.0f, 1000000.0f);
    rows.push_back(row);
  });
  return rows;
}

}  // namespace

std::string_view ShopInventory::ChestContentTypeName(ChestContentType t) {
  auto i = static_cast<int32_t>(t);
  return i >= 0 && i < kChestContentTypeCount ? kChestNames[static_cast<size_t>(i)] : std::string_view{};
}

std::optional<ShopInventory::ChestContentType> ShopInventory::ParseChestContentType(std::string_view name) {
  for (int i = 0; i < kChestContentTypeCount; ++i)
    if (kChestNames[static_cast<size_t>(i)] == name) return static_cast<ChestContentType>(i);
  return std::nullopt;
}

ShopInventory ShopInventory::Load(const std::string& relPath) {
  DataDocument doc = DataDocument::Load(relPath);
  return FromNode(doc.root());
}

ShopInventory ShopInventory::FromNode(const DataNode& root) {
  OnlyMembers(root, {"costumes", "backpacks", "rareRewards", "epicRewards", "legendaryRewards"});
  ShopInventory inv;
  root["costumes"].ForEach([&](const DataNode& n, size_t) { inv.costumes.push_back(ParseCostume(n)); });
  root["backpacks"].ForEach([&](const DataNode& n, size_t) { inv.backpacks.push_back(ParseBackpack(n)); });
  inv.rareRewards = ParseChest(root["rareRewards"]);
  inv.epicRewards = ParseChest(root["epicRewards"]);
  inv.legendaryRewards = ParseChest(root["legendaryRewards"]);
  inv.Validate(root.file());
  root.CheckAllRead();
  return inv;
}

void ShopInventory::Validate(const std::string& file) const {
  // One key space for both kinds: an id may name one item only.
  std::map<std::string, std::string> seen;
  auto checkUid = [&](const std::string& uid, const std::string& where) {
    if (uid.empty()) throw DataError(file, where, "must not be empty");
    auto [it, fresh] = seen.emplace(uid, where);
    if (!fresh) throw DataError(file, where, "Uid '" + uid + "' is already used at " + it->second);
  };
  for (size_t i = 0; i < costumes.size(); ++i) checkUid(costumes[i].Uid, Str("/costumes/", i, "/Uid"));
  for (size_t i = 0; i < backpacks.size(); ++i) checkUid(backpacks[i].Uid, Str("/backpacks/", i, "/Uid"));

  auto anyInitial = [](const auto& items) {
    for (auto& it : items)
      if (it.InitiallyUnlocked) return true;
    return false;
  };
  if (!anyInitial(costumes)) throw DataError(file, "/costumes", "at least one costume must be InitiallyUnlocked");
  if (!anyInitial(backpacks)) throw DataError(file, "/backpacks", "at least one backpack must be InitiallyUnlocked");

  for (size_t i = 0; i < backpacks.size(); ++i) {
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
      if (IsDiamonds(rows[i].type) && rows[i].weight > 0.0f) diamonds = true;
    }
    if (!diamonds)
      throw DataError(file, Str("/", name), "must hold at least one diamond entry (Coin25..Coin500) with weight > 0");
  };
  checkChest(rareRewards, "rareRewards");
  checkChest(epicRewards, "epicRewards");
  checkChest(legendaryRewards, "legendaryRewards");
}

const Costume* ShopInventory::FindCostume(std::string_view uid) const {
  for (const Costume& c : costumes)
    if (c.Uid == uid) return &c;
  return nullptr;
}

const Backpack* ShopInventory::FindBackpack(std::string_view uid) const {
  for (const Backpack& b : backpacks)
    if (b.Uid == uid) return &b;
  return nullptr;
}

}  // namespace qm
