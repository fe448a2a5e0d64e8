#pragma once
// The item catalogue: every costume and backpack in shop order, and the
// contents tables of the three daily chests. Loaded once from
// assets/catalogue.json, checked against the rules the game relies on, and
// never changed afterwards.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/catalogue/Backpack.h"
#include "game/catalogue/Costume.h"
#include "platform/core/Random.h"

namespace qm {

class DataNode;
class Material;

class ShopInventory {
 public:
  enum class ChestContentType : int32_t {
    Coin25 = 0,
    Coin50 = 1,
    Coin75 = 2,
    Coin100 = 3,
    Coin125 = 4,
    Coin150 = 5,
    Coin175 = 6,
    Coin200 = 7,
    Coin250 = 8,
    Coin500 = 9,
    Outfit = 10,
    Backpack = 11,
  };
  static constexpr int kChestContentTypeCount = 12;
  static std::string_view ChestContentTypeName(ChestContentType t);
  static std::optional<ChestContentType> ParseChestContentType(std::string_view name);
  // Diamond entries are the values 0..9.
  static bool IsDiamonds(ChestContentType t) { return static_cast<int32_t>(t) >= 0 && static_cast<int32_t>(t) <= 9; }

  struct ChestRewardSpread {
    ChestContentType type = ChestContentType::Coin25;
    float weight = 0.0f;
  };

  std::vector<Costume> costumes;
  std::vector<qm::Backpack> backpacks;
  std::vector<ChestRewardSpread> rareRewards;
  std::vector<ChestRewardSpread> epicRewards;
  std::vector<ChestRewardSpread> legendaryRewards;
  std::shared_ptr<Material> zappedMaterial;  // the packs' and hooks' electrocuted look

  // Reads and checks a catalogue; throws DataError naming file, place and rule.
  static ShopInventory Load(const std::string& relPath = "catalogue.json");
  static ShopInventory FromNode(const DataNode& root);
  // Checks the catalogue rules; throws DataError against `file` when broken.
  void Validate(const std::string& file) const;

  // First item in array order with exactly this id, or null.
  const Costume* FindCostume(std::string_view uid) const;
  const qm::Backpack* FindBackpack(std::string_view uid) const;

  // The draw of a locked item: a uniform pick among the items of `items`
  // that pass `filter` and are not `owned`, counted in array order; null
  // when there is none. One draw from `random`.
  template <class T, class Filter, class Owned>
  static const T* DrawLocked(Random& random, const std::vector<T>& items, Filter&& filter, Owned&& owned) {
    int n = 0;
    for (const T& it : items)
      if (filter(it) && !owned(it)) ++n;
    if (n == 0) return nullptr;
    const int k = random.Range(0, n);
    int i = 0;
    for (const T& it : items) {
      if (!filter(it) || owned(it)) continue;
      if (i == k) return &it;
      ++i;
    }
    return nullptr;
  }
};

}  // namespace qm
