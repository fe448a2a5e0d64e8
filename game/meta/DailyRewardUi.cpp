/*
 * Runs one chest offer from the closed lid to the host's completion call. ResetOffer puts the
 * screen in its starting state. A tap sets _isChestTapped and starts OpenLid, which waits for the
 * lid and then calls OnChestOpenAnimComplete; there the contents are drawn, credited and shown,
 * and Complete waits once more before it tells the host. offeredChest picks the title, the upgrade
 * button and the reward table, and a watched ad raises it. Once _isChestTapped is set, further
 * taps, declines and upgrade requests return at once until ResetOffer clears it.
 */
#include "game/meta/DailyRewardUi.h"
#include "game/GameTexts.h"

#include <string>

#include "game/meta/ChestHost.h"
#include "game/player/PlayerController2D.h"
#include "game/progress/SavedSettings.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace qm {

namespace {
// The enum's value is the index into the table, so the order of the amounts must follow the order
// of the enum: value 3 gives 100. The type is tested before the table is read, and an item gives
// 0, which the callers take to mean "not diamonds".
int DiamondsOf(ShopInventory::ChestContentType t) {
  static const int kAmounts[] = {25, 50, 75, 100, 125, 150, 175, 200, 250, 500};
  return ShopInventory::IsDiamonds(t) ? kAmounts[static_cast<int>(t)] : 0;
}
}  // namespace

// Each upgrade button belongs to one tier: Rare offers Epic, Epic offers Legendary, and Legendary
// offers nothing more. The title comes last, so a screen without one still gets its buttons and
// its label right.
void DailyRewardUi::UpdateUiForChest() {
  if (game) game->ShowChestTier(static_cast<int>(offeredChest));
  if (upgradeToEpicButton) upgradeToEpicButton->SetActive(offeredChest == ChestType::Rare);
  if (upgradeToLegendaryButton) upgradeToLegendaryButton->SetActive(offeredChest == ChestType::Epic);
  if (noThanksButton)
    noThanksButton->SetText(offeredChest == ChestType::Legendary ? GameTexts::Or(texts).yesPlease
                                                                 : GameTexts::Or(texts).noThanks);
  if (!chestTitle) return;
  switch (offeredChest) {
    case ChestType::Rare:
      chestTitle->SetText(GameTexts::Or(texts).rareChest);
      chestTitle->color = rareTitleColor;
      break;
    case ChestType::Epic:
      chestTitle->SetText(GameTexts::Or(texts).epicChest);
      chestTitle->color = epicTitleColor;
      break;
    case ChestType::Legendary:
      chestTitle->SetText(GameTexts::Or(texts).legendaryChest);
      chestTitle->color = legendaryTitleColor;
      break;
  }
}

// Tapped: the hint, the decline and the upgrades go; the lid itself opens
// when the contents are drawn. Not tapped: the closed chest and its offer.
void DailyRewardUi::ShowOpened(bool tapped) {
  if (chestImage && !tapped && closedChestSprite) chestImage->sprite = closedChestSprite;
  // With the prize shown in the room this picture is hidden in both states, whatever sprite it has
  // just been given.
  if (chestImage && prizeInRoom) chestImage->gameObject().SetActive(false);
  if (tapToOpen) tapToOpen->SetActive(!tapped);
  if (noThanksButtonObject) noThanksButtonObject->SetActive(!tapped);
  // The upgrade buttons are only hidden here. Which one a closed chest shows is left to
  // UpdateUiForChest, as it depends on the tier.
  if (tapped) {
    if (upgradeToEpicButton) upgradeToEpicButton->SetActive(false);
    if (upgradeToLegendaryButton) upgradeToLegendaryButton->SetActive(false);
  }
  // This clears the prize of an earlier chest. After a tap the picture is left alone, since
  // OnChestOpenAnimComplete shows it once the prize is known.
  if (prizeImage && !tapped) prizeImage->gameObject().SetActive(false);
}

bool DailyRewardUi::ResetOffer() {
  // A reveal still running when the screen was left has already credited
  // and booked everything; only its pictures and its wait end here.
  StopAllRoutines();
  // The tier falls back to Rare, so an upgrade won with an ad lasts only until the next reset.
  offeredChest = ChestType::Rare;
  UpdateUiForChest();
  _isChestTapped = false;
  ShowOpened(false);
  return true;
}

// On a legendary chest there is nothing left to decline, so the button does the same as a tap on
// the chest, matching the label that UpdateUiForChest gives it.
void DailyRewardUi::OnDeclineButtonClicked() {
  if (_isChestTapped) return;
  if (offeredChest == ChestType::Legendary) {
    OnTapDailyRewardChest();
    return;
  }
  if (game) game->DeclineDailyReward();
}

// The tier does not change here but in OnRewardSuccessful, after the ad. The event therefore
// counts upgrades asked for, not upgrades won. The payload is empty because the initiator alone
// names the new tier.
void DailyRewardUi::OnUpgradeToEpicClicked() {
  if (_isChestTapped || !adManager || !adManager->IsRewardVideoAvailable()) return;
  adManager->WatchVideoForReward(this, InitiatorHandle::UpgradeChestToEpic, "");
  if (settings) settings->TelemetryEvent(SavedSettings::Telemetry::ChestUpgradeToEpic);
}

void DailyRewardUi::OnUpgradeToLegendaryClicked() {
  if (_isChestTapped || !adManager || !adManager->IsRewardVideoAvailable()) return;
  adManager->WatchVideoForReward(this, InitiatorHandle::UpgradeChestToLegendary, "");
  if (settings) settings->TelemetryEvent(SavedSettings::Telemetry::ChestUpgradeToLegendary);
}

void DailyRewardUi::OnRewardSuccessful(InitiatorHandle initiator, const std::string&) {
  if (initiator == InitiatorHandle::UpgradeChestToEpic) offeredChest = ChestType::Epic;
  if (initiator == InitiatorHandle::UpgradeChestToLegendary) offeredChest = ChestType::Legendary;
  UpdateUiForChest();
}

// The chest stays as it was.
void DailyRewardUi::OnRewardUnsuccessful(InitiatorHandle, const std::string&) {}

// The ad requests hand this object over as their callback, so the manager is told to drop it
// before it goes.
void DailyRewardUi::OnDestroy() {
  if (adManager) adManager->Forget(this);
}

void DailyRewardUi::OnTapDailyRewardChest() {
  if (_isChestTapped) return;
  if (game) game->PlaySoundFx(openChestSfx);
  // Set before the routine starts, so that a second tap during the lid's rise cannot start a
  // second draw.
  _isChestTapped = true;
  ShowOpened(true);
  StartRoutine(OpenLid());
}

// The host's lid movement and the wait share one duration, so the contents are drawn as the lid
// finishes.
Routine DailyRewardUi::OpenLid() {
  if (game) game->OpenChestLid(lidOpenSeconds);
  co_await WaitSeconds{lidOpenSeconds};
  OnChestOpenAnimComplete();
}

// Picks one candidate item of each kind first, then the kind of prize by weight. The defaults are
// set before anything else, so each early return leaves a small diamond prize and no item.
void DailyRewardUi::ChooseReward() {
  _costumeChoice = nullptr;
  _backpackChoice = nullptr;
  _rewardType = ShopInventory::ChestContentType::Coin25;
  const ShopInventory* inv = settings ? settings->shopInventory : nullptr;
  if (!inv) return;
  const std::vector<ShopInventory::ChestRewardSpread>& table = offeredChest == ChestType::Rare ? inv->rareRewards
                                                               : offeredChest == ChestType::Epic
                                                                   ? inv->epicRewards
                                                                   : inv->legendaryRewards;
  auto owned = [this](const auto& item) { return settings->IsUnlockedAsset(item.Uid); };
  const ChestType chest = offeredChest;
  auto flagged = [chest](const auto& item) {
    return chest == ChestType::Rare ? item.isRare : chest == ChestType::Epic ? item.isEpic : item.isLegendary;
  };
  Random& random = scene().random();
  _backpackChoice = ShopInventory::DrawLocked(random, inv->backpacks, flagged, owned);
  _costumeChoice = ShopInventory::DrawLocked(random, inv->costumes, flagged, owned);

  std::vector<const ShopInventory::ChestRewardSpread*> candidates;
  float sum = 0;
  // A kind without an item to give drops out, and its weight with it, so the other rows share its
  // chance. With weights 50 for diamonds, 30 for an outfit and 20 for a backpack, having no outfit
  // left makes the sum 70 and the diamonds' chance 50 in 70.
  for (const auto& row : table) {
    if (row.type == ShopInventory::ChestContentType::Outfit && !_costumeChoice) continue;
    if (row.type == ShopInventory::ChestContentType::Backpack && !_backpackChoice) continue;
    candidates.push_back(&row);
    sum += row.weight;
  }
  if (candidates.empty()) return;
  const float r = random.Range(0.0f, sum);
  // The last candidate stands in when no interval below matches: at r = 0, or when rounding leaves
  // r just above the final total.
  const ShopInventory::ChestRewardSpread* winner = candidates.back();
  float t = 0;
  for (const auto* c : candidates) {
    // Each row owns the interval above t up to and including t + weight. With weights 50, 30 and
    // 20, r = 50 takes the first row and r = 60 the second. A row of weight 0 has an empty
    // interval and cannot match here.
    if (t < r && r <= t + c->weight) {
      winner = c;
      break;
    }
    t += c->weight;
  }
  _rewardType = winner->type;
}

void DailyRewardUi::CreditAndBook() {
  SavedSettings::Transaction together(*settings);
  // Reads the amount that the caller has just worked out from _rewardType; it must be set before
  // this call, or the previous chest's amount would decide.
  if (_diamondRewardAmount > 0) {
    if (game) game->WinChestDiamonds(_diamondRewardAmount);
  } else if (_rewardType == ShopInventory::ChestContentType::Outfit && _costumeChoice && settings) {
    settings->UnlockAsset(_costumeChoice->Uid);
    settings->SetCurrentCostume(_costumeChoice->Uid);
  } else if (_rewardType == ShopInventory::ChestContentType::Backpack && _backpackChoice && settings) {
    settings->UnlockAsset(_backpackChoice->Uid);
    settings->SetCurrentBackpack(_backpackChoice->Uid);
  }
  if (game) game->BookNextDailyReward();
}

// The draw, the amount and the credit come before any picture or text, so what is shown is already
// the player's. The branches below follow the same conditions as CreditAndBook.
void DailyRewardUi::OnChestOpenAnimComplete() {
  ChooseReward();
  _diamondRewardAmount = DiamondsOf(_rewardType);
  CreditAndBook();
  if (chestTitle) chestTitle->color = Color::white();
  if (chestImage && openChestSprite) chestImage->sprite = openChestSprite;
  std::shared_ptr<Sprite> prize;
  Color prizeColour = Color::white();
  if (_diamondRewardAmount > 0) {
    if (chestTitle) chestTitle->SetText(std::to_string(_diamondRewardAmount) + " DIAMONDS");
    prize = diamondPrizeSprite;
    prizeColour = Color{0.45f, 0.85f, 1.0f, 1};
  } else if (_rewardType == ShopInventory::ChestContentType::Outfit && _costumeChoice && settings) {
    if (chestTitle) chestTitle->SetText(_costumeChoice->ItemName);
    settings->TelemetryEvent(SavedSettings::Telemetry::EquipCostume, _costumeChoice->ItemName);
    // CreditAndBook has already made the item the current one, so the player can be dressed again
    // from the settings.
    if (player) player->ApplyCostumeAndBackpack();
    prize = outfitPrizeSprite;
    prizeColour = _costumeChoice->material.baseColor;
  } else if (_rewardType == ShopInventory::ChestContentType::Backpack && _backpackChoice && settings) {
    if (chestTitle) chestTitle->SetText(_backpackChoice->ItemName);
    settings->TelemetryEvent(SavedSettings::Telemetry::EquipBackpack, _backpackChoice->ItemName);
    if (player) player->ApplyCostumeAndBackpack();
    prize = backpackPrizeSprite;
    // A rope colour with zero alpha counts as not set and leaves the picture white.
    if (_backpackChoice->ropeColor.a > 0) prizeColour = _backpackChoice->ropeColor;
  }
  if (prizeInRoom && game) {
    const bool outfit = _diamondRewardAmount <= 0 && _rewardType == ShopInventory::ChestContentType::Outfit;
    const bool pack = _diamondRewardAmount <= 0 && _rewardType == ShopInventory::ChestContentType::Backpack;
    // For diamonds both arguments are null, so the host is told of no item.
    game->ShowChestPrizeInRoom(outfit ? _costumeChoice : nullptr, pack ? _backpackChoice : nullptr);
  } else if (prizeImage && prize) {
    prizeImage->sprite = prize;
    prizeImage->color = prizeColour;
    prizeImage->gameObject().SetActive(true);
  }
  if (chestTransitionFx) chestTransitionFx->Play(true);
  StartRoutine(Complete());
}

// With the default flurryDuration of 1.5 the screen stays for 3 + 1.5 = 4.5 seconds after the lid
// is open. An item prize waits just as long, without the second burst and the flying diamonds.
Routine DailyRewardUi::Complete() {
  co_await WaitSeconds{3.0f};
  if (_diamondRewardAmount > 0) {
    if (chestTransitionFx) chestTransitionFx->Play(true);
    // The diamond on its stand is what flies: it leaves the stand.
    if (prizeImage) prizeImage->gameObject().SetActive(false);
    if (game) game->HideChestDiamondPrize();
    if (game) game->FlyChestDiamonds();
  }
  co_await WaitSeconds{flurryDuration};
  if (game) game->OnDailyRewardComplete();
}

}  // namespace qm
