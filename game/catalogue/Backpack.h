#pragma once
// One backpack of the catalogue: the pack model, its grappling hook and the
// rope colour. Owned, worn and ad-view state live in the settings store.

#include <cstdint>
#include <string>

#include "game/catalogue/ModelRecipe.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace qm {

struct Backpack {
  enum class UnlockOptions : int32_t { FixedDiamondCost = 0, UnlockWithAdViews = 1 };

  std::string Uid;
  std::string ItemName;
  Template Prefab;      // the pack model
  Template HookPrefab;  // the hook model
  float hookSize = 2.0f;
  float hookHandleSize = 0.0f;
  Color ropeColor = Color::clear();
  Vector3 visualHookPointLocalPos;
  Vector3 hookPositionForRewardScreen;
  UnlockOptions UnlockMode = UnlockOptions::FixedDiamondCost;
  bool InitiallyUnlocked = false;
  bool isRare = false;
  bool isEpic = false;
  bool isLegendary = false;
  bool canBeMissionsPrize = false;

  // Data behind the templates: their own local placement is read from here
  // (the dressing takes position, rotation and scale of the templates).
  ModelRecipe packModel;
  ModelRecipe hookModel;
  std::string icon;
};

}  // namespace qm
