#pragma once
// One shop tile: the item's picture when owned (a lock over a silhouette
// when not), a background for locked, owned and worn, a check mark on the
// worn item, and on a video item not yet owned the count of ad views.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class AnimationController;
class Image;
class RawImage;
class SavedSettings;
class ShopUi;
class Sprite;
class Text;
struct Costume;
struct Backpack;

class AssetTile : public Component {
 public:
  RawImage* assetImage = nullptr;  // the item's picture
  Image* lockedImage = nullptr;    // shown instead while locked
  std::shared_ptr<Sprite> unlockedBgSprite, lockedBgSprite, currentBgSprite;
  Color unlockedBgColor = Color::white(), lockedBgColor = Color::white(), currentBgColor = Color::white();
  // A locked item's picture is drawn in this colour: its silhouette behind the padlock.
  Color silhouetteColor = Color::black();
  std::shared_ptr<Sprite> characterLockedImage, backpackLockedImage;
  SceneObject* unlockByAdsSignboard = nullptr;
  Text* unlockByAdsCount = nullptr;
  SceneObject* wornMark = nullptr;
  std::string guid;

  enum class Look { Locked, Owned, Worn };
  Look look() const { return _look; }

  void SetCostume(const Costume& costume, bool isUnlocked, bool isCurrent, SavedSettings& settings);
  void SetBackpack(const Backpack& backpack, bool isUnlocked, bool isCurrent, SavedSettings& settings);
  void OnClickCostume();
  void OnClickBackpack();
  int executionOrder() const override;

 private:
  template <class Item>
  void Set(const Item& item, bool isUnlocked, bool isCurrent, SavedSettings& settings, bool outfit);
  void Refused();
  Image* BgImage();
  ShopUi* Shop();

  Image* _bgImage = nullptr;
  ShopUi* _shopUi = nullptr;
  AnimationController* _animator = nullptr;
  Look _look = Look::Locked;
};

}  // namespace qm
