#pragma once
// What the daily chest asks of the game: the meta folder reaches the game
// flow only through this. The game controller implements it.

namespace qm {

class AudioSource;
struct Backpack;
struct Costume;

class ChestHost {
 public:
  virtual void PlaySoundFx(AudioSource* sound) = 0;
  // Books the next chest (its delay, time and count), inside the caller's transaction.
  virtual void BookNextDailyReward() = 0;
  // NO THANKS on a closed chest: leave it for later.
  virtual void DeclineDailyReward() = 0;
  // The chest's diamonds, won as the lid opens: kept in the save beside the
  // booking until they fly, and credited as they land; credited at once if
  // the chest screen is left before they fly, the game closes, or it was
  // stopped before (at the next start).
  virtual void WinChestDiamonds(int amount) = 0;
  // They fly to the balance now (a flight of nothing when none were won).
  virtual void FlyChestDiamonds() = 0;
  // The diamond prize leaves its stand in the changing room's picture (its
  // diamonds fly).
  virtual void HideChestDiamondPrize() = 0;
  // The reveal is over: leave the chest screen.
  virtual void OnDailyRewardComplete() = 0;
  // The prize in the changing room's picture: the outfit, the backpack, or
  // (neither given) the diamonds.
  virtual void ShowChestPrizeInRoom(const Costume* outfit, const Backpack* backpack) = 0;
  // The chest on offer in the changing room's picture, closed, by its tier
  // (0 rare, 1 epic, 2 legendary): each has a model and colours of its own.
  virtual void ShowChestTier(int tier) = 0;
  // Its lid rises, fully open after `seconds`.
  virtual void OpenChestLid(float seconds) = 0;

 protected:
  ~ChestHost() = default;
};

}  // namespace qm
