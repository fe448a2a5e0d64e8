/*
 * Runs the shop's two tabs, outfits and backpacks: their tiles, their purchases and the posed
 * avatar that shows what is worn. A tap on a tile or a random unlock ends in Wear, which stores
 * the choice in the settings and then dresses the posed avatar and the player from there. Rewarded
 * ads take a longer way: their callbacks only queue an action, and Update carries it out later
 * through ProcessAction. _activeTab decides which tiles UpdateTiles fills, so it has to be set
 * before the tiles are refreshed.
 */
#include "game/meta/ShopUi.h"

#include "game/ExecutionOrder.h"
#include "game/catalogue/ShopInventory.h"
#include "game/meta/AssetTile.h"
#include "game/meta/ChangingRoomView.h"
#include "game/meta/ShopHost.h"
#include "game/player/PlayerAttachments.h"
#include "game/progress/SavedSettings.h"
#include "game/services/UiSounds.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/PagedScroll.h"
#include "platform/ui/Text.h"

namespace qm {

const int ShopUi::kShake = AnimationController::StringToHash("Shake");
const int ShopUi::kPulseBalance = AnimationController::StringToHash("PulseBalance");
const int ShopUi::kCostumeChanged = AnimationController::StringToHash("CostumeChanged");

int ShopUi::executionOrder() const { return ExecutionOrder::ShopUi; }

// Accepts a missing animator and one without the parameter, so callers can fire a trigger without
// checking what the scene has wired up.
void ShopUi::Trigger(AnimationController* a, int id) {
  if (a && a->HasParameter(id)) a->SetTrigger(id);
}

// Looks up a tab's pager on first use and keeps it; p is a reference, so the assignment fills the
// member. The page listener is added only at that moment, which keeps it to one per pager. While
// no pager is found the member stays null and the next call searches again.
PagedScroll* ShopUi::pages(Tab t) {
  PagedScroll*& p = t == Tab::Outfits ? _tab1Pages : _tab2Pages;
  SceneObject* tab = t == Tab::Outfits ? tab1 : tab2;
  if (!p && tab) {
    p = tab->GetComponentInChildren<PagedScroll>(true);
    if (p) p->onPageChanged.AddListener([this](int) { RefreshRewardArea(_activeTab); });
  }
  return p;
}

void ShopUi::Start() {
  // Both pagers are looked up now so that their page listeners are in place before the player
  // turns a page.
  pages(Tab::Outfits);
  pages(Tab::Backpacks);
  OnSwitchTab("outfits");
  PoseWorn();
  if (changingRoomView) changingRoomView->Setup();
  RefreshRewardArea(_activeTab);
}

void ShopUi::OnOpening() {
  // The pictures are drawn before the tiles are filled, since an item has no picture until then.
  if (icons) icons->BuildIcons();
  UpdateTiles();
  _reportedTab.clear();  // each opening reports its tab once
  OnSwitchTab("outfits");
  // Comes after the switch to the outfits tab, as it is that tab's pager that is moved.
  GoToPageOfWornCostume();
  if (changingRoomView) changingRoomView->ResetViewNow();
}

void ShopUi::OnSwitchTab(const std::string& tab) {
  // A name that is neither tab changes no state; only the tiles of the current tab are refreshed.
  const bool backpacks = tab == "backpacks";
  if (backpacks || tab == "outfits") {
    // A tab is reported when it is chosen, once: the start-up switch and the
    // opening's switch in the same visit, or a tap on the tab already shown,
    // are the same choice.
    if (settings && _reportedTab != tab)
      settings->TelemetryEvent(SavedSettings::Telemetry::NavigateTo,
                               backpacks ? "shop_backpacks_tab" : "shop_outfits_tab");
    _reportedTab = tab;
    auto look = [&](Image* img, Text* text, bool active) {
      if (img) {
        // A sprite that is not set leaves the image's own sprite in place; the colour changes
        // either way.
        if (active ? activeTabSprite : inactiveTabSprite) img->sprite = active ? activeTabSprite : inactiveTabSprite;
        img->color = active ? activeTabBgColor : inactiveTabBgColor;
      }
      if (text) text->color = active ? activeTabTextColor : inactiveTabTextColor;
    };
    look(tab1image, tab1Text, !backpacks);
    look(tab2image, tab2Text, backpacks);
    if (tab1) tab1->SetActive(!backpacks);
    if (tab2) tab2->SetActive(backpacks);
    if (tab1InstructionArea) tab1InstructionArea->SetActive(!backpacks);
    if (tab2InstructionArea) tab2InstructionArea->SetActive(backpacks);
    // Set before UpdateTiles below, which reads it to choose between costumes and backpacks.
    _activeTab = backpacks ? Tab::Backpacks : Tab::Outfits;
    RefreshRewardArea(_activeTab);
    if (changingRoomView) changingRoomView->SetBackpackView(backpacks);
  }
  UpdateTiles();
}

// Relies on the order of the area's children: the last one belongs to pages unlocked by watching
// ads, those before it to pages with earn buttons. With three children, an ad page shows only the
// third and an earn page the first two.
void ShopUi::RefreshRewardArea(Tab tab) {
  SceneObject* area = tab == Tab::Outfits ? tab1InstructionArea : tab2InstructionArea;
  PagedScroll* scroll = pages(tab);
  const std::vector<PageButtonMode>& modes = tab == Tab::Outfits ? costumePages : backpackPages;
  if (!area) return;
  const int page = scroll ? scroll->currentPage() : 0;
  // The page is tested for being negative before the cast, which would otherwise turn it into a
  // huge index. A page beyond the end of the list gets the earn buttons.
  const PageButtonMode mode = page >= 0 && static_cast<size_t>(page) < modes.size() ? modes[static_cast<size_t>(page)]
                                                                                    : PageButtonMode::EarnButtons;
  Transform& t = area->transform();
  const size_t n = t.childCount();
  for (size_t i = 0; i < n; ++i) {
    const bool last = i + 1 == n;
    t.GetChild(i)->gameObject().SetActive(mode == PageButtonMode::UnlockByWatchingAds ? last : !last);
  }
}

// Tiles and catalogue entries are paired by index, so the tiles must stand in catalogue order. If
// the counts differ, nothing is filled, since a tile could then show and sell the wrong item.
void ShopUi::UpdateTiles() {
  if (!settings || !settings->shopInventory) return;
  const ShopInventory& inv = *settings->shopInventory;
  SceneObject* content = _activeTab == Tab::Outfits ? costumeTileContent : backpackTileContent;
  if (!content) return;
  _tiles.clear();
  content->GetComponentsInChildren<AssetTile>(_tiles, true);
  if (_activeTab == Tab::Outfits) {
    if (_tiles.size() != inv.costumes.size()) return;
    for (size_t i = 0; i < _tiles.size(); ++i) {
      const Costume& c = inv.costumes[i];
      // An item marked as initially unlocked counts as owned even without an unlock recorded in
      // the settings.
      _tiles[i]->SetCostume(c, c.InitiallyUnlocked || settings->IsUnlockedAsset(c.Uid),
                            c.Uid == settings->CurrentCostume(), *settings);
    }
  } else {
    if (_tiles.size() != inv.backpacks.size()) return;
    for (size_t i = 0; i < _tiles.size(); ++i) {
      const Backpack& b = inv.backpacks[i];
      _tiles[i]->SetBackpack(b, b.InitiallyUnlocked || settings->IsUnlockedAsset(b.Uid),
                             b.Uid == settings->CurrentBackpack(), *settings);
    }
  }
  PoseWorn();
}

void ShopUi::PoseWorn() {
  if (settings) ApplyPoseCostumeAndBackpack(settings->CurrentCostume(), settings->CurrentBackpack());
}

// The caller must have made sure that the item is unlocked, as this is not checked here. The
// setting is written first because PoseWorn reads the worn items back from it. The tiles are not
// refreshed, so callers follow up with UpdateTiles to move the worn mark.
void ShopUi::Wear(bool costume, const std::string& uid) {
  if (!settings) return;
  if (costume)
    settings->SetCurrentCostume(uid);
  else
    settings->SetCurrentBackpack(uid);
  PoseWorn();
  if (enableCostumeChangedAnimation) Trigger(posedAvatarAnimator, kCostumeChanged);
  if (costume) {
    if (const Costume* c = settings->CostumeById(uid))
      settings->TelemetryEvent(SavedSettings::Telemetry::EquipCostume, c->ItemName);
  } else if (const Backpack* b = settings->BackpackById(uid)) {
    settings->TelemetryEvent(SavedSettings::Telemetry::EquipBackpack, b->ItemName);
  }
  if (game) game->OnAvatarChanged();
}

// True means that the costume was put on or that the ad manager accepted the request. False covers
// an unknown id, a locked costume that ads cannot unlock, and an ad that did not start.
bool ShopUi::OnClickCostume(const std::string& guid) {
  if (!settings) return false;
  const Costume* c = settings->CostumeById(guid);
  if (!c) return false;
  if (!settings->IsUnlockedAsset(guid)) {
    if (c->UnlockMode != Costume::UnlockOptions::UnlockWithAdViews) return false;
    // The id travels as the payload and comes back in the callback, which is how the later steps
    // know which costume the ad was for.
    return adManager && adManager->WatchVideoForReward(this, InitiatorHandle::UnlockCostumeInShop, guid);
  }
  Wear(true, guid);
  UpdateTiles();
  return true;
}

// Follows the same steps as OnClickCostume, with its own initiator so that the callback can tell
// the two kinds apart.
bool ShopUi::OnClickBackpack(const std::string& guid) {
  if (!settings) return false;
  const Backpack* b = settings->BackpackById(guid);
  if (!b) return false;
  if (!settings->IsUnlockedAsset(guid)) {
    if (b->UnlockMode != Backpack::UnlockOptions::UnlockWithAdViews) return false;
    return adManager && adManager->WatchVideoForReward(this, InitiatorHandle::UnlockBackpackInShop, guid);
  }
  Wear(false, guid);
  UpdateTiles();
  return true;
}

void ShopUi::OnUnlockRandomCostumeClicked() {
  const Costume* c = nullptr;
  // A balance equal to the price is enough. Too few diamonds and no costume left to unlock both
  // leave c null, so both end in the same shake and error sound.
  if (settings && settings->CoinBalance() >= costToUnlockCostumeWithDiamonds)
    c = settings->RandomUnlockableCostume(true);
  if (!c) {
    Trigger(unlockCostumeButtonAnimator, kShake);
    PlayErrorSound();
    return;
  }
  {
    // The unlock and the payment are one change of the save.
    SavedSettings::Transaction together(*settings);
    settings->UnlockAsset(c->Uid);
    settings->AdjustCoinBalance(-costToUnlockCostumeWithDiamonds);
  }
  // Comes after the block, so the transaction has ended before the costume is worn and reported.
  Wear(true, c->Uid);
  // Must follow Wear, because it searches for the tile of the current costume.
  GoToPageOfWornCostume();
  UpdateTiles();
}

void ShopUi::OnUnlockRandomBackpackClicked() {
  const Backpack* b = nullptr;
  if (settings && settings->CoinBalance() >= costToUnlockBackpackWithDiamonds)
    b = settings->RandomUnlockableBackpack(true);
  if (!b) {
    Trigger(unlockBackpackButtonAnimator, kShake);
    PlayErrorSound();
    return;
  }
  {
    // Holds the unlock and the payment together, as for costumes, so that neither is saved without
    // the other.
    SavedSettings::Transaction together(*settings);
    settings->UnlockAsset(b->Uid);
    settings->AdjustCoinBalance(-costToUnlockBackpackWithDiamonds);
  }
  Wear(false, b->Uid);
  UpdateTiles();
}

// Takes the tile's parent as its page and the page's place among its siblings as the page number:
// a tile on the third page leads to GoToPage(2). If no tile carries the worn costume's id, the
// pager stays where it is.
void ShopUi::GoToPageOfWornCostume() {
  if (!settings || !costumeTileContent) return;
  std::vector<AssetTile*> tiles;
  costumeTileContent->GetComponentsInChildren<AssetTile>(tiles, true);
  for (AssetTile* tile : tiles) {
    if (tile->guid != settings->CurrentCostume()) continue;
    Transform* page = tile->transform().parent();
    if (!page || !page->parent()) return;
    int index = 0;
    for (size_t i = 0; i < page->parent()->childCount(); ++i)
      if (page->parent()->GetChild(i) == page) index = static_cast<int>(i);
    // The pager may sit on the pages' parent or higher up, so the search climbs from there and
    // stops at the nearest one.
    for (Transform* t = page->parent(); t; t = t->parent())
      if (auto* scroll = t->gameObject().GetComponent<PagedScroll>()) {
        scroll->GoToPage(index);
        return;
      }
    return;
  }
}

// The diamonds are not added here but in ProcessAction, once the ad has been watched. The event is
// sent with the request, so it counts ads asked for.
void ShopUi::OnWatchAdFor250CostumeButton() {
  if (!adManager || !adManager->IsRewardVideoAvailable()) return;
  adManager->WatchVideoForReward(this, InitiatorHandle::Earn250CostumeButton, "");
  if (settings) settings->TelemetryEvent(SavedSettings::Telemetry::Earn250InShop);
}

void ShopUi::OnWatchAdFor250BackpackButton() {
  if (!adManager || !adManager->IsRewardVideoAvailable()) return;
  adManager->WatchVideoForReward(this, InitiatorHandle::Earn250BackpackButton, "");
  if (settings) settings->TelemetryEvent(SavedSettings::Telemetry::Earn250InShop);
}

// Only notes what was earned; the balance and the unlocks change when Update empties the queue.
// The telemetry event for an unlock ad goes out at once, for each watched ad and not just for the
// one that completes the unlock.
void ShopUi::OnRewardSuccessful(InitiatorHandle initiator, const std::string& payload) {
  switch (initiator) {
    case InitiatorHandle::Earn250CostumeButton:
    case InitiatorHandle::Earn250BackpackButton:
      _deferedUiActions.push_back({DeferedUiActionType::Reward250Diamonds, ""});
      break;
    case InitiatorHandle::UnlockCostumeInShop:
      _deferedUiActions.push_back({DeferedUiActionType::UnlockCostumeCountInc, payload});
      if (settings) settings->TelemetryEvent(SavedSettings::Telemetry::UnlockAssetWithAd);
      break;
    case InitiatorHandle::UnlockBackpackInShop:
      _deferedUiActions.push_back({DeferedUiActionType::UnlockBackpackCountInc, payload});
      if (settings) settings->TelemetryEvent(SavedSettings::Telemetry::UnlockAssetWithAd);
      break;
    default: break;
  }
}

// Has a case for each initiator that OnRewardSuccessful handles, so a failed ad gives the player
// an answer too.
void ShopUi::OnRewardUnsuccessful(InitiatorHandle initiator, const std::string& payload) {
  switch (initiator) {
    case InitiatorHandle::Earn250CostumeButton:
      _deferedUiActions.push_back({DeferedUiActionType::ShakeEarn250CostumeButton, ""});
      break;
    case InitiatorHandle::Earn250BackpackButton:
      _deferedUiActions.push_back({DeferedUiActionType::ShakeEarn250BackpackButton, ""});
      break;
    case InitiatorHandle::UnlockCostumeInShop:
      _deferedUiActions.push_back({DeferedUiActionType::ShakeUnlockCostumeTile, payload});
      break;
    case InitiatorHandle::UnlockBackpackInShop:
      _deferedUiActions.push_back({DeferedUiActionType::ShakeUnlockBackpackTile, payload});
      break;
    default: break;
  }
}

void ShopUi::Update() {
  // Runs the actions in the order they arrived. Each is taken out of the queue before it is
  // processed, so an action added meanwhile does not disturb it and is still handled in this pass.
  while (!_deferedUiActions.empty()) {
    DeferedUiAction a = std::move(_deferedUiActions.front());
    _deferedUiActions.pop_front();
    ProcessAction(a);
  }
}

void ShopUi::ProcessAction(const DeferedUiAction& a) {
  switch (a.type) {
    case DeferedUiActionType::ShakeEarn250CostumeButton:
      Trigger(earn250CostumeButtonAnimator, kShake);
      PlayErrorSound();
      break;
    case DeferedUiActionType::ShakeEarn250BackpackButton:
      Trigger(earn250BackpackButtonAnimator, kShake);
      PlayErrorSound();
      break;
    case DeferedUiActionType::Reward250Diamonds:
      if (settings) settings->AdjustCoinBalance(250);
      Trigger(gameStateAnimator, kPulseBalance);
      if (sounds) sounds->Play(UiSounds::Sound::PurchaseOk);
      break;
    case DeferedUiActionType::ShakeUnlockCostumeTile:
    // The tile's id is carried along in the action but not used: both cases give only the sound.
    case DeferedUiActionType::ShakeUnlockBackpackTile: PlayErrorSound(); break;
    case DeferedUiActionType::UnlockCostumeCountInc:
    case DeferedUiActionType::UnlockBackpackCountInc: {
      if (!settings) break;
      const bool costume = a.type == DeferedUiActionType::UnlockCostumeCountInc;
      // Three watched ads unlock an item. The first and second only raise its count; the third
      // brings it to 3, unlocks the item and puts it on at once.
      if (settings->AssetUnlockAdWatchCountIncrement(a.guid) >= 3) {
        settings->UnlockAsset(a.guid);
        Wear(costume, a.guid);
      }
      // Runs below the limit as well, so that the tiles are filled again after each counted ad.
      UpdateTiles();
      break;
    }
  }
}

void ShopUi::PlayErrorSound() {
  if (sounds) sounds->Play(UiSounds::Sound::PurchaseError);
}

// The two halves are independent: an id that is not in the catalogue leaves that part of the posed
// avatar as it was. The pieces and caches passed along are members, so they last from one change
// of clothes to the next.
void ShopUi::ApplyPoseCostumeAndBackpack(const std::string& costumeId, const std::string& backpackId) {
  if (!settings) return;
  if (const Costume* c = settings->CostumeById(costumeId))
    WearCostume(*c, posedAvatarRenderer, posedAvatarSuit, posedAvatarAccent, posedAvatarAttachments, _posedPieces);
  const Backpack* b = settings->BackpackById(backpackId);
  if (b && backpackParent) CarryBackpack(scene(), *backpackParent, *b, _poseBackpackCache, _poseHookCache);
}

}  // namespace qm
