#pragma once
// The daily chest screen: a rare chest is offered, a tap opens it, the
// contents are drawn from the catalogue's table for that chest, and after a
// wait the game controller books the next chest and leaves the screen.
// Upgrades need rewarded ads, and there are none yet: the upgrade buttons do
// nothing, as when no ad is available. The prize is shown in the title until
// the changing room and the diamond flight exist; diamonds are credited at once.

#include <cstdint>

#include "game/meta/ShopInventory.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class AudioSource;
class GameController;
class ParticleSystem;
class PlayerController2D;
class SavedSettings;
class Text;
struct Costume;
struct Backpack;

class DailyRewardUi : public Component {
 public:
  enum class ChestType : int32_t { Rare = 0, Epic = 1, Legendary = 2 };

  ChestType offeredChest = ChestType::Rare;
  SceneObject* upgradeToEpicButton = nullptr;
  SceneObject* upgradeToLegendaryButton = nullptr;
  SavedSettings* settings = nullptr;
  Text* noThanksButton = nullptr;
  GameController* game = nullptr;
  ParticleSystem* chestTransitionFx = nullptr;
  Text* chestTitle = nullptr;
  Color rareTitleColor{1.0f, 0.82f, 0.29f, 1};
  Color epicTitleColor{0.72f, 0.45f, 1.0f, 1};
  Color legendaryTitleColor{1.0f, 0.45f, 0.2f, 1};
  PlayerController2D* player = nullptr;
  AudioSource* openChestSfx = nullptr;
  float lidOpenSeconds = 0.6f;  // stands in for the chest model's opening animation
  float flurryDuration = 1.5f;  // the wait the diamond flight will take

  bool ResetOffer();
  void OnUpgradeToEpicClicked();
  void OnUpgradeToLegendaryClicked();
  void OnTapDailyRewardChest();
  void OnChestOpenAnimComplete();

  bool isChestTapped() const { return _isChestTapped; }
  int diamondRewardAmount() const { return _diamondRewardAmount; }
  ShopInventory::ChestContentType rewardType() const { return _rewardType; }
  // The draw of the contents, public so that the weights can be checked.
  void ChooseReward();

 private:
  void UpdateUiForChest();
  Routine OpenLid();
  Routine Complete();

  const Costume* _costumeChoice = nullptr;
  const Backpack* _backpackChoice = nullptr;
  ShopInventory::ChestContentType _rewardType = ShopInventory::ChestContentType::Coin25;
  bool _isChestTapped = false;
  int _diamondRewardAmount = 0;
};

}  // namespace qm
