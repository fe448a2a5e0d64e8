#pragma once
// The hub of the game: the state of the current run, start-up, the per-frame
// step, the start and end of a run, and the reset for the next one.

#include <string>
#include <vector>

#include "game/LevelMode.h"
#include "game/level/LevelHost.h"
#include "game/meta/ChestHost.h"
#include "game/meta/MissionsHost.h"
#include "game/meta/ShopHost.h"
#include "game/player/PlayerHost.h"
#include "game/services/AdManager.h"
#include "game/services/ServicesHost.h"
#include "platform/core/Clock.h"
#include "platform/core/Component.h"

namespace qm {

class Level;
class UiController;
class Dolly;
class PlayerController2D;
class KillByHeight;
class AdManager;
class BestScoreMarker;
class FinishLineMarker;
class ChangingRoom;
class GameStateManager;
class SavedSettings;
class Flurry;
class LeaderboardManager;
class StartupNotice;
class Notifications;
class DailyMissionsUI;
class SwallowBox;
class AudioSource;
class AnimationController;
class RectTransform;
struct Costume;
struct Backpack;

class GameController : public Component,
                       public PlayerHost,
                       public LevelHost,
                       public ChestHost,
                       public ShopHost,
                       public MissionsHost,
                       public SoundHost,
                       public IRewardAdCallback {
 public:
  // Editor-set.
  Level* defsMainGame = nullptr;
  Level* defsMissionEasy = nullptr;
  Level* defsMissionMedium = nullptr;
  Level* defsMissionHard = nullptr;
  std::vector<int> unlockDistances{100};
  float distanceScale = kDefaultDistanceScale;
  std::vector<int> dailyRewardDelaysSeconds{60};
  int NotificationForChestNumber = 2;
  int targetFps = 30;
  UiController* ui = nullptr;
  Dolly* dolly = nullptr;
  PlayerController2D* player = nullptr;
  KillByHeight* heightLimit = nullptr;
  AdManager* adManager = nullptr;
  BestScoreMarker* bestScore = nullptr;
  FinishLineMarker* finishLine = nullptr;
  ChangingRoom* changingRoom = nullptr;
  GameStateManager* gameState = nullptr;
  SavedSettings* settings = nullptr;  // required, as is gameState
  Flurry* flurry = nullptr;
  RectTransform* claim2XButtonPosition = nullptr;
  RectTransform* claim2XButtonMissionPosition = nullptr;
  RectTransform* claimMissionBundleButtonPosition = nullptr;
  AudioSource* music = nullptr;
  LeaderboardManager* leaderboard = nullptr;
  SceneObject* quitPanel = nullptr;  // "QUIT?": no run starts while it is asked
  Notifications* notifications = nullptr;
  DailyMissionsUI* dailyMissionsUi = nullptr;
  SwallowBox* swallowBox = nullptr;
  AnimationController* claim2XButtonAnimatorMain = nullptr;
  AnimationController* claim2XButtonAnimatorMissions = nullptr;

  // Public run state.
  DateTime canShowChestAfter;
  int diamondsThisGame = 0;
  // What the game-over panel shows the run won: the diamonds still to take,
  // or, once taken with the double claim, those credited (doubled once the ad has paid).
  int DiamondsWonThisRun() const { return diamondsThisGame + _wonThisRun; }

  // Properties.
  qm::LevelMode LevelMode() const override;
  float DistanceTraveled() const;
  bool IsPlaying() const override { return _isPlaying; }
  bool IsGameOver() const override;
  bool IsMainGameMode() const { return _currentLevel == defsMainGame; }
  bool IsDeathPossible() const override { return !_deathImmunity; }
  bool HasCrossedFinishLine() const override;
  bool IsRunOnScreen() const override;
  Dolly* FollowCamera() const override { return dolly; }
  float DistanceScale() const override { return distanceScale; }
  void SetTutorialRopeEngaged(bool engaged) override;
  Level* currentLevel() const { return _currentLevel; }
  float finalDistance() const { return _finalDistance; }
  const std::string& rewardCostumeId() const { return _rewardCostumeId; }
  int bonusScore() const { return _bonusScore; }

  // Operations.
  void ResetGame(Level* defs);
  void ResetToMainGameMode() { ResetGame(defsMainGame); }
  void ResetToCurrentGameMode() { ResetGame(_currentLevel); }
  void OnIsPlaying() override;
  void OnPlayerReachDistance(float worldDistance, float startOffset) override;
  void OnPlayerDied() override;
  void IncreaseScore(int amt) override;
  void PlaySoundFx(AudioSource* sound) override;
  void PlayMusic();
  void StopMusic();
  void OnAvatarChanged() override;
  void OnLeaderboardButtonPressed();
  void ShowChestPrizeInRoom(const Costume* outfit, const Backpack* backpack) override;
  void ShowChestTier(int tier) override;
  void OpenChestLid(float seconds) override;
  // The missions menu's.
  qm::LevelMode CurrentLevelMode() const override;
  int MissionLength(qm::LevelMode mission) const override;
  void StartMission(qm::LevelMode mission) override;
  // After a run: take the diamonds; the finish line of a mission; consent changed.
  void Claim1xDiamonds();
  // Back in the middle of a run: the run ends where it is, its diamonds are
  // kept, its play time and distance counted (a mission's also costs its
  // life), and everything is reset for the main screen.
  void AbandonRun();
  // The game-over panel is left without its buttons (back, or the game
  // closing): the run's diamonds are credited as NO THANKS would credit them.
  void CreditUnclaimedDiamonds();
  void OnFinishLineCrossed() override;
  void OnGdprChanged();
  // The distance reward outfit on its panel: claim it with an ad, or let it go.
  void OnClaimRewardOutfitClicked();
  // Doubles the run's diamonds with a rewarded ad; shakes without one.
  void Claim2xDiamonds();
  void StartClaimRewardWithAd(InitiatorHandle initiator);
  void OnRewardSuccessful(InitiatorHandle initiator, const std::string& payload) override;
  void OnRewardUnsuccessful(InitiatorHandle initiator, const std::string& payload) override;
  void OnMissionsButtonPressed();
  // The mission bundle: the run's diamonds are credited and 250 more fly in;
  // after the claim delay both prizes are unlocked and worn and the game
  // returns to the missions menu.
  void OnClaimMissionRewardClicked();
  static constexpr int kMissionBundleDiamonds = 250;
  // The chest's diamonds: kept pending in the save with the chest's booking,
  // and credited (and cleared from pending, in one commit) as they land.
  void WinChestDiamonds(int amount) override;
  void FlyChestDiamonds() override;
  static constexpr float kClaimDelay = 1.7f;
  void OnLoseItClicked();
  // "NO THANKS" on the mission bundle: neither the bundle's diamonds nor its
  // prizes, only the run's own diamonds; the flow returns to the missions
  // menu as after any mission.
  void OnLoseMissionBundleClicked();
  // The daily chest: its diamonds, its completion, and the notifications prompt after it.
  void FlurryDiamonds(int amount);
  // Credits the chest's diamonds that have not flown (see ChestHost).
  void CreditChestDiamonds();
  // Books the next chest: its delay, its time and the count of chests opened.
  // The chest calls it in the same transaction that credits what it drew.
  void BookNextDailyReward() override;
  // Leaves the chest screen after its reveal (or the notifications prompt).
  void OnDailyRewardComplete() override;
  void HideChestDiamondPrize() override;
  // NO THANKS on a closed chest: the screen is left, the chest stays due and
  // is offered again once the next run has ended.
  void DeclineDailyReward() override;
  // Back on the chest screen: the chest is held off as NO THANKS holds it.
  void HoldOffDailyReward() { _dailyRewardDeclined = true; }
  void UserRequestNotification();
  void UserDismissesNotificationsRequest();

  int executionOrder() const override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The room's avatar celebrates a claimed reward.
  void PunchAir();
  Level* MissionDefs(qm::LevelMode mission) const;
  Routine ShowPromptForNotificationsAfterDelay();
  Routine DoClaimRewardAfterDelay();
  Routine ResetGameAfterFlurry();
  Routine DoClaimMissionRewardAfterDelay();
  Routine ExitMissionAfterFlurry();
  void AdvanceUnlockProgress(float distanceLastGame, int& newProgress, const Costume*& reward);

  bool _isPlaying = false;
  Level* _currentLevel = nullptr;
  float _gameStartEpoch = 0;
  float _finalDistance = 0;
  std::string _rewardCostumeId;
  int _bonusScore = 0;
  bool _deathImmunity = false;
  bool _dailyRewardDeclined = false;
  bool _claimingBundle = false;
  const Costume* _missionCostumeReward = nullptr;
  const Backpack* _missionBackpackReward = nullptr;
  int _wonThisRun = 0;  // diamonds of this run already credited by the double claim
};

}  // namespace qm
