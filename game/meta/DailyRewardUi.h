#pragma once
// The daily chest screen: a rare chest is offered, a tap opens it, the
// contents are drawn from the catalogue's table for that chest and, in the
// same transaction, the prize is credited (diamonds to the balance, an item
// unlocked and worn) and the next chest is booked, so that leaving the screen
// or the game at any moment of the reveal neither loses the prize nor gives
// the chest again. The open chest then shows its prize, and after a wait the
// screen is left. NO THANKS on a closed chest leaves without opening it.
// An upgrade (rare to epic, epic to legendary) is paid with a rewarded ad;
// without one available the button does nothing.

#include <cstdint>
#include <memory>

#include "game/catalogue/ShopInventory.h"
#include "game/services/AdManager.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

struct GameTexts;

class AudioSource;
class ChestHost;
class ParticleSystem;
class PlayerController2D;
class SavedSettings;
class Text;
class Image;
class Sprite;
struct Costume;
struct Backpack;

class DailyRewardUi : public Component, public IRewardAdCallback {
 public:
  const GameTexts* texts = nullptr;  // what its labels say (from the game's texts)
  enum class ChestType : int32_t { Rare = 0, Epic = 1, Legendary = 2 };

  ChestType offeredChest = ChestType::Rare;
  SceneObject* upgradeToEpicButton = nullptr;
  SceneObject* upgradeToLegendaryButton = nullptr;
  SavedSettings* settings = nullptr;
  Text* noThanksButton = nullptr;
  ChestHost* game = nullptr;
  AdManager* adManager = nullptr;
  ParticleSystem* chestTransitionFx = nullptr;
  Text* chestTitle = nullptr;
  Color rareTitleColor{1.0f, 0.82f, 0.29f, 1};
  Color epicTitleColor{0.72f, 0.45f, 1.0f, 1};
  Color legendaryTitleColor{1.0f, 0.45f, 0.2f, 1};
  PlayerController2D* player = nullptr;
  AudioSource* openChestSfx = nullptr;
  float lidOpenSeconds = 0.9f;  // the lid rising, before the contents are drawn
  float flurryDuration = 1.5f;  // the last wait before the screen is left
  // What the screen shows of the chest: its picture closed and open, the
  // hint and the decline button (hidden once tapped), the prize's picture.
  Image* chestImage = nullptr;
  // The chest and its prize are shown in the changing room's picture (the
  // sprites stay hidden).
  bool prizeInRoom = false;
  std::shared_ptr<Sprite> closedChestSprite, openChestSprite;
  SceneObject* tapToOpen = nullptr;
  SceneObject* noThanksButtonObject = nullptr;
  Image* prizeImage = nullptr;
  std::shared_ptr<Sprite> diamondPrizeSprite, outfitPrizeSprite, backpackPrizeSprite;

  bool ResetOffer();
  void OnUpgradeToEpicClicked();
  void OnUpgradeToLegendaryClicked();
  void OnRewardSuccessful(InitiatorHandle initiator, const std::string& payload) override;
  void OnRewardUnsuccessful(InitiatorHandle initiator, const std::string& payload) override;
  void OnDestroy() override;
  void OnTapDailyRewardChest();
  // The button beside the upgrade offer: "YES PLEASE" on a legendary chest
  // opens it; "NO THANKS" leaves the chest closed for later.
  void OnDeclineButtonClicked();
  void OnChestOpenAnimComplete();

  bool isChestTapped() const { return _isChestTapped; }
  int diamondRewardAmount() const { return _diamondRewardAmount; }
  ShopInventory::ChestContentType rewardType() const { return _rewardType; }
  // The draw of the contents, public so that the weights can be checked.
  void ChooseReward();

 private:
  void UpdateUiForChest();
  void ShowOpened(bool tapped);
  void CreditAndBook();
  Routine OpenLid();
  Routine Complete();

  const Costume* _costumeChoice = nullptr;
  const Backpack* _backpackChoice = nullptr;
  ShopInventory::ChestContentType _rewardType = ShopInventory::ChestContentType::Coin25;
  bool _isChestTapped = false;
  int _diamondRewardAmount = 0;
};

}  // namespace qm
