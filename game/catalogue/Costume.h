#pragma once
// One outfit of the catalogue: a body material and the costume pieces to
// switch on. Owned, worn and ad-view state live in the settings store, keyed
// by Uid.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/catalogue/AttachmentType.h"
#include "platform/core/Math.h"

namespace qm {

class Material;

// The look of a costume as data; the catalogue makes the materials from it.
struct MaterialSpec {
  std::string name;
  Color baseColor = Color::white();
  Color accentColor = Color::white();
};

struct Costume {
  enum class UnlockOptions : int32_t { FixedDiamondCost = 0, UnlockWithAdViews = 1 };

  std::string Uid;
  std::string ItemName;
  std::shared_ptr<Material> CostumeMaterial;  // the suit, made from `material` at load
  std::shared_ptr<Material> AccentMaterial;   // trousers and shoes
  std::vector<AttachmentType> attachments;
  UnlockOptions UnlockMode = UnlockOptions::FixedDiamondCost;
  bool InitiallyUnlocked = false;
  bool isRare = false;
  bool isEpic = false;
  bool isLegendary = false;
  bool canBeMissionsPrize = false;

  // Data behind the engine objects above.
  MaterialSpec material;
  std::string icon;
};

}  // namespace qm
