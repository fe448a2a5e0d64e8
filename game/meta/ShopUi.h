#pragma once
// The shop: two tabs of swipeable tile pages (outfits, backpacks). An owned
// tile is worn on a tap; a video tile counts a rewarded ad view and is
// unlocked and worn at the third; the diamond button unlocks a random
// locked item for its price; the +250 button earns diamonds for an ad. The
// posed avatar in the changing room wears what is chosen.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/services/AdManager.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class AnimationController;
class AssetTile;
class Attachment;
class BackpackParent;
class ChangingRoomView;
class Image;
class Material;
class PagedScroll;
class PlayerAttachments;
class Renderer;
class SavedSettings;
class ShopHost;
class ShopIconSource;
class Sprite;
class Text;
class UiSounds;

class ShopUi : public Component, public IRewardAdCallback {
 public:
  enum class Tab : int32_t { Outfits = 0, Backpacks = 1 };
  enum class PageButtonMode : int32_t { EarnButtons = 0, UnlockByWatchingAds = 1 };
  enum class DeferedUiActionType : int32_t {
    ShakeEarn250CostumeButton = 0,
    ShakeEarn250BackpackButton = 1,
    Reward250Diamonds = 2,
    ShakeUnlockCostumeTile = 3,
    ShakeUnlockBackpackTile = 4,
    UnlockCostumeCountInc = 5,
    UnlockBackpackCountInc = 6,
  };
  struct DeferedUiAction {
    DeferedUiActionType type;
    std::string guid;
  };

  SceneObject* costumeTileContent = nullptr;
  SceneObject* backpackTileContent = nullptr;
  SavedSettings* settings = nullptr;
  Renderer* posedAvatarRenderer = nullptr;
  std::vector<Renderer*> posedAvatarSuit;    // arms: the costume material too
  std::vector<Renderer*> posedAvatarAccent;  // legs: the accent material
  PlayerAttachments* posedAvatarAttachments = nullptr;
  int costToUnlockCostumeWithDiamonds = 500;
  int costToUnlockBackpackWithDiamonds = 500;
  AnimationController* unlockCostumeButtonAnimator = nullptr;
  AnimationController* unlockBackpackButtonAnimator = nullptr;
  AnimationController* earn250CostumeButtonAnimator = nullptr;
  AnimationController* earn250BackpackButtonAnimator = nullptr;
  ShopHost* game = nullptr;
  ChangingRoomView* changingRoomView = nullptr;
  AdManager* adManager = nullptr;
  AnimationController* gameStateAnimator = nullptr;  // the screen flow's: pulses the balance
  AnimationController* posedAvatarAnimator = nullptr;
  BackpackParent* backpackParent = nullptr;
  UiSounds* sounds = nullptr;
  ShopIconSource* icons = nullptr;
  std::vector<PageButtonMode> costumePages, backpackPages;
  Image *tab1image = nullptr, *tab2image = nullptr;
  std::shared_ptr<Sprite> activeTabSprite, inactiveTabSprite;
  Text *tab1Text = nullptr, *tab2Text = nullptr;
  Color activeTabTextColor = Color::white(), inactiveTabTextColor = Color::white();
  Color activeTabBgColor = Color::white(), inactiveTabBgColor = Color::white();
  SceneObject *tab1 = nullptr, *tab2 = nullptr;
  SceneObject *tab1InstructionArea = nullptr, *tab2InstructionArea = nullptr;
  bool enableCostumeChangedAnimation = true;

  static const int kShake, kPulseBalance, kCostumeChanged;

  void Start() override;
  void Update() override;
  int executionOrder() const override;

  void OnOpening();
  void OnSwitchTab(const std::string& tab);
  void OnUnlockRandomCostumeClicked();
  void OnUnlockRandomBackpackClicked();
  void OnWatchAdFor250CostumeButton();
  void OnWatchAdFor250BackpackButton();
  bool OnClickCostume(const std::string& guid);
  bool OnClickBackpack(const std::string& guid);
  void ApplyPoseCostumeAndBackpack(const std::string& costume, const std::string& backpack);
  void UpdateTiles();
  void PlayErrorSound();

  void OnRewardSuccessful(InitiatorHandle initiator, const std::string& payload) override;
  void OnRewardUnsuccessful(InitiatorHandle initiator, const std::string& payload) override;

  Tab activeTab() const { return _activeTab; }
  // The tab's paging control (found on first use: the shop may open before its first frame).
  PagedScroll* pages(Tab t);
  size_t pendingActions() const { return _deferedUiActions.size(); }

 private:
  void RefreshRewardArea(Tab tab);
  void ProcessAction(const DeferedUiAction& a);
  void PoseWorn();
  void Wear(bool costume, const std::string& uid);  // worn, posed, announced, the player re-dressed
  void GoToPageOfWornCostume();
  static void Trigger(AnimationController* a, int id);

  std::deque<DeferedUiAction> _deferedUiActions;
  Tab _activeTab = Tab::Outfits;
  std::map<std::string, SceneObject*> _poseBackpackCache, _poseHookCache;
  PagedScroll* _tab1Pages = nullptr;
  PagedScroll* _tab2Pages = nullptr;
  std::vector<AssetTile*> _tiles;         // reused by each refresh
  std::vector<Attachment*> _posedPieces;  // the avatar's pieces switched on
  std::string _reportedTab;               // the tab last reported in this opening
};

}  // namespace qm
