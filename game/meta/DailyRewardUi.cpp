#include "game/meta/DailyRewardUi.h"

#include <string>

#include "game/flow/GameController.h"
#include "game/player/PlayerController2D.h"
#include "game/progress/SavedSettings.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"

namespace qm {

namespace {
int DiamondsOf(ShopInventory::ChestContentType t) {
  static const int kAmounts[] = {25, 50, 75, 100, 125, 150, 175, 200, 250, 500};
  return ShopInventory::IsDiamonds(t) ? kAmounts[static_cast<int>(t)] : 0;
}
}  // namespace

void DailyRewardUi::UpdateUiForChest() {
  if (upgradeToEpicButton) upgradeToEpicButton->SetActive(offeredChest == ChestType::Rare);
  if (upgradeToLegendaryButton) upgradeToLegendaryButton->SetActive(offeredChest == ChestType::Epic);
  if (noThanksButton) noThanksButton->SetText(offeredChest == ChestType::Legendary ? "YES PLEASE" : "NO THANKS");
  if (!chestTitle) return;
  switch (offeredChest) {
    case ChestType::Rare:
      chestTitle->SetText("RARE CHEST!");
      chestTitle->color = rareTitleColor;
      break;
    case ChestType::Epic:
      chestTitle->SetText("EPIC CHEST!");
      chestTitle->color = epicTitleColor;
      break;
    case ChestType::Legendary:
      chestTitle->SetText("LEGENDARY CHEST!");
      chestTitle->color = legendaryTitleColor;
      break;
  }
}

bool DailyRewardUi::ResetOffer() {
  offeredChest = ChestType::Rare;
  UpdateUiForChest();
  _isChestTapped = false;
  return true;
}

// No rewarded ads exist yet: an upgrade is refused as when none is available.
void DailyRewardUi::OnUpgradeToEpicClicked() {}
void DailyRewardUi::OnUpgradeToLegendaryClicked() {}

void DailyRewardUi::OnTapDailyRewardChest() {
  if (_isChestTapped) return;
  if (game) game->PlaySoundFx(openChestSfx);
  _isChestTapped = true;
  StartRoutine(OpenLid());
}

Routine DailyRewardUi::OpenLid() {
  co_await WaitSeconds{lidOpenSeconds};
  OnChestOpenAnimComplete();
}

void DailyRewardUi::ChooseReward() {
  _costumeChoice = nullptr;
  _backpackChoice = nullptr;
  _rewardType = ShopInventory::ChestContentType::Coin25;
  const ShopInventory* inv = settings ? settings->shopInventory : nullptr;
  if (!inv) return;
  const std::vector<ShopInventory::ChestRewardSpread>& table = offeredChest == ChestType::Rare   ? inv->rareRewards
                                                              : offeredChest == ChestType::Epic ? inv->epicRewards
                                                                                                : inv->legendaryRewards;
  auto owned = [this](const auto& item) { return settings->IsUnlockedAsset(item.Uid); };
  const ChestType chest = offeredChest;
  auto flagged = [chest](const auto& item) {
    return chest == ChestType::Rare ? item.isRare : chest == ChestType::Epic ? item.isEpic : item.isLegendary;
  };
  _backpackChoice = ShopInventory::DrawLocked(inv->backpacks, flagged, owned);
  _costumeChoice = ShopInventory::DrawLocked(inv->costumes, flagged, owned);

  std::vector<const ShopInventory::ChestRewardSpread*> candidates;
  float sum = 0;
  for (const auto& row : table) {
    if (row.type == ShopInventory::ChestContentType::Outfit && !_costumeChoice) continue;
    if (row.type == ShopInventory::ChestContentType::Backpack && !_backpackChoice) continue;
    candidates.push_back(&row);
    sum += row.weight;
  }
  if (candidates.empty()) return;
  const float r = Random::Range(0.0f, sum);
  const ShopInventory::ChestRewardSpread* winner = candidates.back();
  float t = 0;
  for (const auto* c : candidates) {
    if (t < r && r <= t + c->weight) {
      winner = c;
      break;
    }
    t += c->weight;
  }
  _rewardType = winner->type;
}

void DailyRewardUi::OnChestOpenAnimComplete() {
  ChooseReward();
  _diamondRewardAmount = DiamondsOf(_rewardType);
  if (chestTitle) chestTitle->color = Color::white();
  if (_diamondRewardAmount > 0) {
    if (chestTitle) chestTitle->SetText(std::to_string(_diamondRewardAmount) + " DIAMONDS");
  } else if (_rewardType == ShopInventory::ChestContentType::Outfit && _costumeChoice && settings) {
    if (chestTitle) chestTitle->SetText(_costumeChoice->ItemName);
    settings->UnlockAsset(_costumeChoice->Uid);
    settings->SetCurrentCostume(_costumeChoice->Uid);
    settings->TelemetryEvent(SavedSettings::Telemetry::EquipCostume, _costumeChoice->ItemName);
    if (player) player->ApplyCostumeAndBackpack();
  } else if (_rewardType == ShopInventory::ChestContentType::Backpack && _backpackChoice && settings) {
    if (chestTitle) chestTitle->SetText(_backpackChoice->ItemName);
    settings->UnlockAsset(_backpackChoice->Uid);
    settings->SetCurrentBackpack(_backpackChoice->Uid);
    settings->TelemetryEvent(SavedSettings::Telemetry::EquipBackpack, _backpackChoice->ItemName);
    if (player) player->ApplyCostumeAndBackpack();
  }
  if (chestTransitionFx) chestTransitionFx->Play(true);
  StartRoutine(Complete());
}

Routine DailyRewardUi::Complete() {
  co_await WaitSeconds{3.0f};
  if (_diamondRewardAmount > 0) {
    if (chestTransitionFx) chestTransitionFx->Play(true);
    if (game) game->FlurryDiamonds(_diamondRewardAmount);
  }
  co_await WaitSeconds{flurryDuration};
  if (game) game->OnDailyRewardComplete();
}

}  // namespace qm
