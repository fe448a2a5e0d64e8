/*
 * Fills a shop tile from an item's saved state and passes its clicks on to the shop. SetCostume
 * and SetBackpack both go through Set, which stores the guid that the click handlers later send,
 * so a tile has to be set before it is clicked. When the shop answers false, Refused shakes the
 * tile and plays the error sound.
 */
#include "game/meta/AssetTile.h"

#include "game/ExecutionOrder.h"

#include "game/catalogue/Backpack.h"
#include "game/catalogue/Costume.h"
#include "game/meta/ShopHost.h"
#include "game/meta/ShopUi.h"
#include "game/progress/SavedSettings.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace qm {

int AssetTile::executionOrder() const { return ExecutionOrder::AssetTile; }

Image* AssetTile::BgImage() {
  if (!_bgImage) _bgImage = GetComponent<Image>();
  return _bgImage;
}

// Searches upward from the parent and keeps the first ShopUi found. A failed search is not
// remembered, so a tile attached to the shop later still finds it.
ShopUi* AssetTile::Shop() {
  if (!_shopUi)
    for (Transform* t = transform().parent(); t && !_shopUi; t = t->parent())
      _shopUi = t->gameObject().GetComponent<ShopUi>();
  return _shopUi;
}

template <class Item>
void AssetTile::Set(const Item& item, bool isUnlocked, bool isCurrent, SavedSettings& settings, bool outfit) {
  guid = item.Uid;
  // Worn is tested before owned, here and for the background, because a worn item is normally
  // owned too.
  _look = isCurrent ? Look::Worn : isUnlocked ? Look::Owned : Look::Locked;
  if (Image* bg = BgImage()) {
    bg->sprite = isCurrent ? currentBgSprite : isUnlocked ? unlockedBgSprite : lockedBgSprite;
    bg->color = isCurrent ? currentBgColor : isUnlocked ? unlockedBgColor : lockedBgColor;
  }
  const bool adBadge = !isCurrent && !isUnlocked && item.UnlockMode == Item::UnlockOptions::UnlockWithAdViews;
  if (unlockByAdsSignboard) unlockByAdsSignboard->SetActive(adBadge);
  if (adBadge && unlockByAdsCount)
    unlockByAdsCount->SetText(std::to_string(settings.AssetUnlockAdWatchCount(item.Uid)) + "/3");
  if (wornMark) wornMark->SetActive(isCurrent);
  ShopUi* shop = Shop();
  RenderTexture* icon = shop && shop->icons ? shop->icons->IconOf(item.Uid) : nullptr;
  if (assetImage) {
    assetImage->texture = icon;
    assetImage->color = isUnlocked ? Color::white() : silhouetteColor;
    // An owned item shows even without an icon; a locked one needs the icon, since its silhouette
    // is that picture tinted.
    assetImage->gameObject().SetActive(isUnlocked || icon);
  }
  if (lockedImage) {
    lockedImage->sprite = outfit ? characterLockedImage : backpackLockedImage;
    lockedImage->gameObject().SetActive(!isUnlocked);
    // With the item's own silhouette there, only its padlock is drawn over it.
    lockedImage->SetEnabled(!(assetImage && icon));
  }
}

void AssetTile::SetCostume(const Costume& costume, bool isUnlocked, bool isCurrent, SavedSettings& settings) {
  Set(costume, isUnlocked, isCurrent, settings, true);
}

void AssetTile::SetBackpack(const Backpack& backpack, bool isUnlocked, bool isCurrent, SavedSettings& settings) {
  Set(backpack, isUnlocked, isCurrent, settings, false);
}

void AssetTile::Refused() {
  if (!_animator) _animator = GetComponent<AnimationController>();
  if (_animator) _animator->SetTrigger(ShopUi::kShake);
  if (ShopUi* shop = Shop()) shop->PlayErrorSound();
}

// Without a shop above it the tile ignores the click; a refusal needs an actual false from the
// shop.
void AssetTile::OnClickCostume() {
  ShopUi* shop = Shop();
  if (shop && !shop->OnClickCostume(guid)) Refused();
}

void AssetTile::OnClickBackpack() {
  ShopUi* shop = Shop();
  if (shop && !shop->OnClickBackpack(guid)) Refused();
}

}  // namespace qm
