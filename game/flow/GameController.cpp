/*
 * Leads a run from the title screen to its reward and pays what was won. OnIsPlaying starts a run;
 * a death, the finish line or AbandonRun ends it, and ResetGame makes the parts ready for the
 * level it is given. Diamonds picked up are kept in diamondsThisGame and must be credited before
 * ResetGame sets that count to 0. Chest diamonds are stored as pending instead, until a flight or
 * CreditChestDiamonds pays them. Claims that need an ad go on in OnRewardSuccessful, which tells
 * them apart by the initiator.
 */
#include "game/flow/GameController.h"

#include <cstdio>
#include <filesystem>

#include <algorithm>
#include <cmath>

#include "game/ExecutionOrder.h"
#include "game/catalogue/ShopInventory.h"
#include "game/flow/ChangingRoom.h"
#include "game/flow/Flurry.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/UiController.h"
#include "game/level/BestScoreMarker.h"
#include "game/level/FinishLineMarker.h"
#include "game/level/Level.h"
#include "game/level/SwallowBox.h"
#include "game/meta/DailyMissionsUI.h"
#include "game/meta/ShopUi.h"
#include "game/player/Dolly.h"
#include "game/player/KillByHeight.h"
#include "game/player/PlayerController2D.h"
#include "game/progress/SavedSettings.h"
#include "game/services/AdManager.h"
#include "game/services/LeaderboardManager.h"
#include "game/services/Notifications.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace qm {

int GameController::executionOrder() const { return ExecutionOrder::GameController; }

qm::LevelMode GameController::LevelMode() const {
  return _currentLevel ? _currentLevel->levelMode : qm::LevelMode::MainMode;
}

float GameController::DistanceTraveled() const {
  // A death fixes the distance, and that value answers until the next run sets it back to 0. At 0
  // the player is asked, and a position behind the start counts as 0.
  if (_finalDistance > 0) return _finalDistance;
  return player ? std::max(0.0f, player->DistanceTraveled()) : 0.0f;
}

bool GameController::IsGameOver() const { return gameState->UiState() == GameStateManager::State::GameOver; }

bool GameController::HasCrossedFinishLine() const { return finishLine && finishLine->IsCrossed(); }

bool GameController::IsRunOnScreen() const { return gameState->UiState() == GameStateManager::State::Playing; }

void GameController::SetTutorialRopeEngaged(bool engaged) { gameState->SetTutorialRopeEngaged(engaged); }

void GameController::Start() {
  // Required; every other reference is optional (a part the game may lack).
  Require(settings, "settings");
  Require(gameState, "gameState");
  scene().time().SetTargetFrameRate(targetFps);
  _currentLevel = defsMainGame;
  scene().scheduler().SetPhase(StepScheduler::Phase::FixedStep);
  if (ui) ui->ShowScreen(UiController::UiScreen::Title);
  _isPlaying = false;
  _deathImmunity = false;
  _finalDistance = 0;
  if (changingRoom) changingRoom->SetMode(ChangingRoom::Mode::Disabled);
  if (bestScore) bestScore->ResetIndicator(true);
  if (finishLine && defsMainGame) finishLine->ResetIndicator(false, static_cast<float>(defsMainGame->levelLength));
  PlayMusic();
  canShowChestAfter = Clock::Now();
}

void GameController::Update() {
  // The chest screen left before its diamonds flew: they are the player's at once.
  if (gameState->UiState() != GameStateManager::State::DailyReward) CreditChestDiamonds();
  if (_currentLevel) _currentLevel->UpdateLevel();

  // The chest waits while the question whether to quit or the board is over
  // the main screen: it would come up under them, and NO would land on it.
  const bool overlaid = (quitPanel && quitPanel->activeSelf()) || (leaderboard && leaderboard->IsShowing());
  if (gameState->UiState() == GameStateManager::State::Main && !overlaid) {
    DateTime now = Clock::Now();
    // A moment equal to the unlock time already counts, since only an earlier one is refused.
    // Consent must have been given, and a chest declined once stays away until ResetGame.
    if (!(now < settings->NextDailyUnlockDateTime()) && !(now < canShowChestAfter) &&
        scene().time().realtimeSinceStartup() > 4.0f && settings->GdprAccept() && !_dailyRewardDeclined)
      gameState->OnShowDailyReward();
  }

  // The bar gets the share of the mission's length: with a distanceScale of 2, 100 units travelled
  // in a mission of 400 give 0.5.
  if (gameState->UiState() == GameStateManager::State::Playing && !IsMainGameMode() && _isPlaying && dailyMissionsUi &&
      player && _currentLevel)
    dailyMissionsUi->UpdateProgress(distanceScale * player->DistanceTraveled() /
                                    static_cast<float>(_currentLevel->levelLength));
}

void GameController::OnIsPlaying() {
  // The board over the screen takes the presses: no run starts under it.
  if (leaderboard && leaderboard->IsShowing()) return;
  // Nor under the question whether to quit.
  if (quitPanel && quitPanel->activeSelf()) return;
  // The flow may refuse the start; nothing is counted as an attempt or marked as playing before it
  // has agreed.
  if (!gameState->OnPlayGame()) return;
  if (ui) ui->ShowScreen(UiController::UiScreen::Playing);
  if (_currentLevel) _currentLevel->OnStarted();
  if (!IsMainGameMode() && dailyMissionsUi) dailyMissionsUi->RefreshGameplayUi();
  settings->IncAttempts();
  // Play time is measured from here on the unscaled clock, so slowed or stopped game time does not
  // shorten it.
  _gameStartEpoch = scene().time().unscaledTime();
  _finalDistance = 0;
  _isPlaying = true;
  if (player) player->OnStartPlaying();
}

void GameController::OnPlayerReachDistance(float worldDistance, float startOffset) {
  if (bestScore) bestScore->OnPlayerReachDistance(worldDistance, startOffset, distanceScale);
  if (finishLine) finishLine->OnPlayerReachDistance(worldDistance, startOffset, distanceScale);
}

// Adds the run to the way towards the next outfit. With a target of 500 and 300 stored, a run of
// 120.7 gives 420 and a bar of 0.84; a run of 250 reaches the target, the surplus of 50 is dropped
// and, with an outfit to give, the count begins again at 0. The new progress is only handed back:
// the caller stores it.
void GameController::AdvanceUnlockProgress(float distanceLastGame, int& newProgress, const Costume*& reward) {
  reward = nullptr;
  const int last = static_cast<int>(unlockDistances.size()) - 1;
  const int storedIdx = settings->CurrentUnlockTargetDistanceIdx();
  // A stored index beyond the list uses its last target. The list needs at least one entry, as
  // entry 0 is read at the least.
  const int i = std::min(storedIdx, last);
  const int target = unlockDistances[static_cast<size_t>(std::max(i, 0))];
  // In double and clamped: a huge distance must not overflow the conversion.
  const double total = std::trunc(static_cast<double>(distanceLastGame) +
                                  static_cast<double>(settings->CurrentUnlockTargetDistanceProgress()));
  const int sum = static_cast<int>(std::clamp(total, 0.0, static_cast<double>(target)));
  const int a = std::min(target, sum);
  // Asked for below the target too, since the bar is told whether there is an outfit to win.
  const Costume* candidate = settings->RandomUnlockableCostume(false);
  if (a < target) {
    // The division cannot be by zero: a is at least 0 and below the target, so the target is at
    // least 1.
    if (ui) ui->SetUnlockProgress(static_cast<float>(a) / static_cast<float>(target), candidate != nullptr);
    newProgress = a;
    return;
  }
  // With no outfit left to win, the progress stays at the target and the index stands still, so
  // the next death asks again.
  if (!candidate) {
    if (ui) ui->SetUnlockProgress(0.0f, false);
    newProgress = a;
    return;
  }
  // The targets move on one at a time and the last one repeats.
  settings->SetCurrentUnlockTargetDistanceIdx(std::min(storedIdx + 1, last));
  // Offered on its panel in the main mode only: a mission's death shows none.
  if (IsMainGameMode()) settings->SetRewardOutfitOffered(true);
  // The id is kept because the claim comes later, when the ad has been watched.
  _rewardCostumeId = candidate->Uid;
  reward = candidate;
  newProgress = 0;
}

void GameController::OnPlayerDied() {
  // Only a run can end: a death reported after the run was left is no run's.
  if (_deathImmunity || !_isPlaying) return;
  // Cleared at once so that a second report of the same death stops at the check above.
  _isPlaying = false;
  // What a death changes commits as one: the advance towards an outfit and
  // its offer are never apart.
  SavedSettings::Transaction together(*settings);
  settings->SetPlayTime(settings->PlayTime() + (scene().time().unscaledTime() - _gameStartEpoch));
  // The distance at death is taken from a dead player; otherwise the present one is used. Storing
  // it makes DistanceTraveled hold still while the panel is up.
  _finalDistance = player && player->IsDead() ? player->distanceAtDeath() : DistanceTraveled();
  const float distanceLastGame = _finalDistance * distanceScale;
  int newProgress = 0;
  const Costume* reward = nullptr;
  settings->RecordDistance(distanceLastGame);
  AdvanceUnlockProgress(distanceLastGame, newProgress, reward);
  if (ui) ui->ShowScreen(UiController::UiScreen::GameOver);
  gameState->OnPlayerDied(reward, !IsMainGameMode());
  if (!IsMainGameMode()) settings->SetMissionLives(settings->MissionLives() - 1);
  if (bestScore) bestScore->Save();
  // Stored only now: AdvanceUnlockProgress has read the old progress, and its result replaces that
  // value rather than being added to it.
  settings->SetCurrentUnlockTargetDistanceProgress(newProgress);
}

void GameController::IncreaseScore(int amt) {
  if (gameState->anim) gameState->anim->SetTrigger(GameStateManager::PulseBalance);
  // Not yet in the balance; a claim, AbandonRun or CreditUnclaimedDiamonds moves it there.
  diamondsThisGame += amt;
}

void GameController::PlaySoundFx(AudioSource* sound) {
  if (!sound) return;
  if (settings->AudioMuteSfx()) return;
  sound->Play();
}

void GameController::PlayMusic() {
  if (!music) return;
  if (settings->AudioMuteMusic()) return;
  music->Play();
}

void GameController::StopMusic() {
  if (music) music->Stop();
}

void GameController::OnAvatarChanged() {
  if (player) player->ApplyCostumeAndBackpack();
}

void GameController::AbandonRun() {
  // A run already ended by a death has been recorded, and in a mission has cost its life, so
  // leaving its panel must not count it again.
  if (!_isPlaying) return;
  _isPlaying = false;
  settings->SetPlayTime(settings->PlayTime() + (scene().time().unscaledTime() - _gameStartEpoch));
  // The way travelled counts (the total and the best, which its marker
  // already shows); the unlock bar waits for a run that ends on its panel.
  settings->RecordDistance(DistanceTraveled() * distanceScale);
  if (bestScore) bestScore->Save();
  // A mission left half-way costs its life, as a death would.
  if (!IsMainGameMode()) settings->SetMissionLives(settings->MissionLives() - 1);
  // Credited before the reset, which sets the count to 0 and, after a mission as well, leads back
  // to the main game.
  settings->AdjustCoinBalance(diamondsThisGame);
  diamondsThisGame = 0;
  ResetGame(defsMainGame);
}

void GameController::OnDestroy() {
  // The ad manager has been given this object as the receiver of its answers, so it must let go of
  // it before it is gone.
  if (adManager) adManager->Forget(this);
}

void GameController::CreditUnclaimedDiamonds() {
  // The reward outfit's panel left without an answer (back, the game
  // closing): the outfit goes as LOSE IT lets it go.
  if (gameState->UiState() == GameStateManager::State::GameOver && settings->RewardOutfitOffered())
    settings->LetRewardOutfitGo();
  // The flight is paid first. With 150 pending and 100 of them in flight, it credits 100 and
  // leaves 50 pending; CreditChestDiamonds then finds nothing in flight and pays the 50.
  if (flurry) flurry->CreditPending();
  CreditChestDiamonds();
  // During a run the diamonds are left to AbandonRun; here only those of an unanswered end panel
  // are settled. Setting the count to 0 makes a second call pay nothing.
  if (diamondsThisGame <= 0 || gameState->UiState() != GameStateManager::State::GameOver) return;
  settings->AdjustCoinBalance(diamondsThisGame);
  diamondsThisGame = 0;
}

void GameController::Claim1xDiamonds() {
  settings->AdjustCoinBalance(diamondsThisGame);
  ResetGame(_currentLevel);
}

void GameController::OnFinishLineCrossed() {
  EngineLog::Info("Crossed the finish line.");
  // A death reported after the line must not turn the finished mission into a lost one; ResetGame
  // lifts this.
  _deathImmunity = true;
  if (player) player->OnFinishLineCrossed();
  if (dolly) dolly->SetMode(Dolly::Mode::TeleportedAway);
  if (finishLine) PlaySoundFx(finishLine->finishLineSound);
  // The mission is marked before AllMissionsComplete is asked below, so the last of the three
  // counts itself.
  switch (LevelMode()) {
    case qm::LevelMode::HardMission: settings->SetHardMissionCompleted(true); break;
    case qm::LevelMode::MediumMission: settings->SetMediumMissionCompleted(true); break;
    case qm::LevelMode::EasyMission: settings->SetEasyMissionCompleted(true); break;
    default: break;
  }
  if (ui) ui->ShowScreen(UiController::UiScreen::GameOver);
  _missionCostumeReward = nullptr;
  _missionBackpackReward = nullptr;
  // Both prizes are drawn at every finish, whether or not this was the last mission. If three
  // costumes may be prizes and the first is owned, a draw of 1 among the two left gives the third;
  // when all are owned the prize is null. The pointers lead into the catalogue, which must not
  // change until the claim.
  if (settings->shopInventory) {
    auto owned = [this](const auto& item) { return settings->IsUnlockedAsset(item.Uid); };
    _missionCostumeReward = ShopInventory::DrawLocked(
        scene().random(), settings->shopInventory->costumes, [](const Costume& c) { return c.canBeMissionsPrize; },
        owned);
    _missionBackpackReward = ShopInventory::DrawLocked(
        scene().random(), settings->shopInventory->backpacks, [](const Backpack& b) { return b.canBeMissionsPrize; },
        owned);
  }
  gameState->OnMissionCompleted(settings->AllMissionsComplete(), _missionCostumeReward, _missionBackpackReward);
}

qm::LevelMode GameController::CurrentLevelMode() const {
  return _currentLevel ? _currentLevel->levelMode : LevelMode::MainMode;
}

Level* GameController::MissionDefs(qm::LevelMode mission) const {
  switch (mission) {
    case LevelMode::EasyMission: return defsMissionEasy;
    case LevelMode::MediumMission: return defsMissionMedium;
    case LevelMode::HardMission: return defsMissionHard;
    default: return nullptr;
  }
}

int GameController::MissionLength(qm::LevelMode mission) const {
  const Level* l = MissionDefs(mission);
  return l ? l->levelLength : 0;
}

void GameController::StartMission(qm::LevelMode mission) {
  Level* l = MissionDefs(mission);
  if (!l) return;
  // The reset comes first: it makes the mission the current level and sends the flow to the
  // missions menu, and StartDailyMission goes on from there.
  ResetGame(l);
  if (gameState) gameState->StartDailyMission();
}

void GameController::ShowChestPrizeInRoom(const Costume* outfit, const Backpack* backpack) {
  if (!changingRoom) return;
  // A backpack goes before an outfit when both are given, and neither means diamonds. The pack is
  // put on its stand before the mode shows it.
  if (backpack) {
    changingRoom->SetBackpackPrefab(*backpack);
    changingRoom->SetMode(ChangingRoom::Mode::RewardBackpack);
  } else if (outfit) {
    if (gameState && gameState->shopUi && settings)
      gameState->shopUi->ApplyPoseCostumeAndBackpack(outfit->Uid, settings->CurrentBackpack());
    changingRoom->SetMode(ChangingRoom::Mode::RewardCostume);
  } else {
    changingRoom->SetMode(ChangingRoom::Mode::RewardDiamonds);
  }
  // After SetMode, which hides the flare whenever it is called.
  changingRoom->ShowPrizeFlare();
}

void GameController::HideChestDiamondPrize() {
  if (changingRoom && changingRoom->rewardDiamond) changingRoom->rewardDiamond->SetActive(false);
}

void GameController::ShowChestTier(int tier) {
  if (!changingRoom) return;
  changingRoom->SetChestTier(tier);
  // Shut after each painting, so that OpenChestLid starts from 0 and its time is the full rise.
  changingRoom->CloseChestLid();
}

void GameController::OpenChestLid(float seconds) {
  if (changingRoom) changingRoom->OpenChestLid(seconds);
}

void GameController::OnLeaderboardButtonPressed() {
  if (leaderboard) leaderboard->ShowLeaderBoard();
  settings->TelemetryEvent(SavedSettings::Telemetry::NavigateTo, "leaderboard_open");
}

void GameController::PunchAir() {
  if (changingRoom && changingRoom->avatarAnimator &&
      changingRoom->avatarAnimator->HasParameter(ChangingRoom::kPunchAir))
    changingRoom->avatarAnimator->SetTrigger(ChangingRoom::kPunchAir);
}

void GameController::OnClaimRewardOutfitClicked() {
  PunchAir();
  settings->TelemetryEvent(SavedSettings::Telemetry::ClaimProgressReward);
  StartRoutine(DoClaimRewardAfterDelay());
}

// Without an ad to show the panel stays: the player may claim again or let the outfit go.
Routine GameController::DoClaimRewardAfterDelay() {
  co_await WaitSeconds{kClaimDelay};
  StartClaimRewardWithAd(InitiatorHandle::ClaimUnlockableRewardCostume);
}

void GameController::StartClaimRewardWithAd(InitiatorHandle initiator) {
  if (adManager && adManager->IsRewardVideoAvailable()) adManager->WatchVideoForReward(this, initiator, "");
}

void GameController::Claim2xDiamonds() {
  if (!adManager || !adManager->IsRewardVideoAvailable()) {
    AnimationController* shake = IsMainGameMode() ? claim2XButtonAnimatorMain : claim2XButtonAnimatorMissions;
    if (shake) shake->SetTrigger("Shake");
    if (ui) ui->PlayButtonErrorSfx();
    return;
  }
  if (ui) ui->PlayButtonClickSfx();
  // The run's diamonds at once; the same again flies in once the ad has paid.
  settings->AdjustCoinBalance(diamondsThisGame);
  // Set before the ad is asked for, since its answer reads them. With 40 won, 40 are credited now
  // and 40 wait in _bonusScore; a failed ad drops only those.
  _bonusScore = diamondsThisGame;
  _wonThisRun = diamondsThisGame;
  diamondsThisGame = 0;
  adManager->WatchVideoForReward(this, InitiatorHandle::Claim2xDiamondsButton, "");
  settings->TelemetryEvent(SavedSettings::Telemetry::Claim2XDiamonds);
}

void GameController::OnRewardSuccessful(InitiatorHandle initiator, const std::string&) {
  switch (initiator) {
    case InitiatorHandle::ClaimUnlockableRewardCostume: {
      {
        // The outfit is owned, worn and no longer on offer in one commit, so a stop in between
        // cannot leave it owned and still offered.
        SavedSettings::Transaction together(*settings);
        settings->UnlockAsset(_rewardCostumeId);
        settings->SetCurrentCostume(_rewardCostumeId);
        settings->SetRewardOutfitOffered(false);
      }
      if (const Costume* c = settings->CostumeById(_rewardCostumeId))
        settings->TelemetryEvent(SavedSettings::Telemetry::EquipCostume, c->ItemName);
      if (player) player->ApplyCostumeAndBackpack();
      if (ui) ui->SetUnlockProgress(0, true);
      gameState->ExitGameOverRewarded();
      break;
    }
    case InitiatorHandle::Claim2xDiamondsButton: {
      RectTransform* from = IsMainGameMode() ? claim2XButtonPosition : claim2XButtonMissionPosition;
      if (_bonusScore > 0 && flurry && from) {
        const Vector3 centre = from->worldCenter();
        const Rect box = from->worldRect();
        // The flight leaves from the middle of the button's top edge: a centre at 300 and a height
        // of 80 give 340.
        flurry->TriggerFlurry({centre.x, centre.y + box.height * 0.5f, 0}, _bonusScore);
      } else if (_bonusScore > 0) {
        settings->AdjustCoinBalance(_bonusScore);  // no flight to carry them: credited at once
      }
      _wonThisRun += _bonusScore;
      _bonusScore = 0;
      // TriggerFlurry has switched the flurry on already, so the routine waits for the landing;
      // without a flurry it resets without waiting.
      StartRoutine(ResetGameAfterFlurry());
      break;
    }
    default: break;
  }
}

void GameController::OnRewardUnsuccessful(InitiatorHandle initiator, const std::string&) {
  if (initiator != InitiatorHandle::Claim2xDiamondsButton) return;
  // Claim2xDiamonds has already credited the run and set this count to 0, so the run is not paid
  // twice.
  settings->AdjustCoinBalance(diamondsThisGame);
  _bonusScore = 0;
  ResetGame(defsMainGame);
}

Routine GameController::ResetGameAfterFlurry() {
  while (flurry && flurry->gameObject().activeSelf()) co_await EndOfFrame{};
  ResetGame(_currentLevel);
}

void GameController::OnClaimMissionRewardClicked() {
  if (_claimingBundle) return;  // a second tap claims nothing more
  _claimingBundle = true;
  PunchAir();
  settings->TelemetryEvent(SavedSettings::Telemetry::ClaimMissionReward);
  // The run's own diamonds are the player's too, credited at once as a claim does.
  settings->AdjustCoinBalance(diamondsThisGame);
  _wonThisRun += diamondsThisGame;
  // Set to 0 so that the panel's other ways out have nothing left to credit during the delay.
  diamondsThisGame = 0;
  if (flurry && claimMissionBundleButtonPosition) {
    flurry->TriggerFlurry(claimMissionBundleButtonPosition->worldCenter(), kMissionBundleDiamonds);
  } else {
    settings->AdjustCoinBalance(kMissionBundleDiamonds);
  }
  StartRoutine(DoClaimMissionRewardAfterDelay());
}

Routine GameController::DoClaimMissionRewardAfterDelay() {
  co_await WaitSeconds{kClaimDelay};
  const Costume* costume = _missionCostumeReward;
  const Backpack* backpack = _missionBackpackReward;
  {
    SavedSettings::Transaction together(*settings);
    // Unlocked before worn, and either prize may be null when none was left to draw.
    if (backpack) settings->UnlockAsset(backpack->Uid);
    if (costume) settings->UnlockAsset(costume->Uid);
    if (backpack) settings->SetCurrentBackpack(backpack->Uid);
    if (costume) settings->SetCurrentCostume(costume->Uid);
  }
  if (costume) settings->TelemetryEvent(SavedSettings::Telemetry::EquipCostume, costume->ItemName);
  if (backpack) settings->TelemetryEvent(SavedSettings::Telemetry::EquipBackpack, backpack->ItemName);
  if (player) player->ApplyCostumeAndBackpack();
  _claimingBundle = false;
  // The reset of a mission leads to the missions menu while the diamonds may still fly; the
  // missions are left only after they have landed.
  ResetGame(_currentLevel);
  StartRoutine(ExitMissionAfterFlurry());
}

Routine GameController::ExitMissionAfterFlurry() {
  while (flurry && flurry->gameObject().activeSelf()) co_await EndOfFrame{};
  gameState->ExitMissionsRewarded();
}

void GameController::OnMissionsButtonPressed() {
  settings->TelemetryEvent(SavedSettings::Telemetry::NavigateTo, "missions_open");
  gameState->GoToDailyMissions();
}

void GameController::OnLoseItClicked() {
  // A mission's death offers no reward outfit, so there is none to let go and the unlock bar stays
  // as it is.
  if (!IsMainGameMode()) {
    gameState->ExitMissionsRewarded();
    return;
  }
  settings->LetRewardOutfitGo();
  if (ui) ui->SetUnlockProgress(0, true);
  gameState->ExitGameOverRewarded();
}

void GameController::OnLoseMissionBundleClicked() {
  // Through the reset, so that the state follows the menu on screen (showing
  // the menu alone would leave the flow in GameOver, where the menu's
  // buttons are refused). The run's own diamonds are kept, as every panel keeps them.
  settings->AdjustCoinBalance(diamondsThisGame);
  diamondsThisGame = 0;
  gameState->OnReturnToMissionsMenu();
}

void GameController::FlurryDiamonds(int amount) {
  if (flurry)
    flurry->TriggerFlurry({Screen::width() * 0.5f, Screen::height() * 0.5f, 0}, amount);
  else
    settings->AdjustCoinBalance(amount);
}

void GameController::WinChestDiamonds(int amount) {
  // Stored in the caller's transaction, with the booking of the next chest.
  settings->SetPendingChestDiamonds(settings->PendingChestDiamonds() + amount);
}

void GameController::FlyChestDiamonds() {
  const Vector3 centre{Screen::width() * 0.5f, Screen::height() * 0.5f, 0};
  // Only what no flight carries yet; it stays pending until it lands.
  const int amount = settings->PendingChestDiamonds() - (flurry ? flurry->chestDiamondsInFlight() : 0);
  if (!flurry) {
    CreditChestDiamonds();
    return;
  }
  // With 150 pending and 100 in flight, only 50 join the flight, which then carries all 150.
  flurry->TriggerChestFlurry(centre, std::max(0, amount));
}

void GameController::CreditChestDiamonds() {
  // A flight on its way pays its own share when it lands.
  const int pending = settings->PendingChestDiamonds();
  const int amount = pending - (flurry ? flurry->chestDiamondsInFlight() : 0);
  // Update comes here on every frame away from the chest screen, so with nothing to pay the save
  // is not touched.
  if (amount <= 0) return;
  SavedSettings::Transaction together(*settings);
  settings->SetPendingChestDiamonds(pending - amount);
  settings->AdjustCoinBalance(amount);
}

void GameController::BookNextDailyReward() {
  if (dailyRewardDelaysSeconds.empty()) return;
  const int count = static_cast<int>(dailyRewardDelaysSeconds.size());
  const int i = std::clamp(settings->CurrentDailyRewardDelayIdx(), 0, count - 1);
  const int delay = dailyRewardDelaysSeconds[static_cast<size_t>(i)];
  // The delay is read before the index moves on, and the last one repeats: three delays are used
  // in the order 0, 1, 2, 2, 2.
  settings->SetCurrentDailyRewardDelayIdx(i + 1 < count ? i + 1 : count - 1);
  settings->SetNextDailyUnlockDateTime(Clock::Now().AddSeconds(delay));
  settings->IncChestsOpened();
}

void GameController::DeclineDailyReward() {
  if (gameState->UiState() != GameStateManager::State::DailyReward) return;
  gameState->OnHideDailyReward();
  // Not offered again before the next run has ended.
  if (gameState->UiState() == GameStateManager::State::Main) _dailyRewardDeclined = true;
}

void GameController::OnDailyRewardComplete() {
  if (dailyRewardDelaysSeconds.empty()) return;
  EngineLog::Info(Str("Notify? ", settings->ChestsOpened(), " / ", NotificationForChestNumber - 1, " / ",
                      settings->NextDailyUnlockDateTime().ToString()));
  // With NotificationForChestNumber at 3, the question comes when the count of opened chests is 2.
  // Scheduling the reminder is then left to the player's answer, and OnHideDailyReward is not
  // called here.
  if (settings->ChestsOpened() == NotificationForChestNumber - 1) {
    StartRoutine(ShowPromptForNotificationsAfterDelay());
    return;
  }
  if (notifications && notifications->HasPermission())
    notifications->ScheduleDailyRewardNotification(settings->NextDailyUnlockDateTime());
  gameState->OnHideDailyReward();
}

Routine GameController::ShowPromptForNotificationsAfterDelay() {
  co_await WaitSeconds{0};
  gameState->ShowPromptForNotifications();
}

void GameController::UserRequestNotification() {
  // The answer is the permission: from now on reminders are scheduled.
  settings->SetNotificationsAllowed(true);
  if (notifications) notifications->ScheduleDailyRewardNotification(settings->NextDailyUnlockDateTime());
  gameState->HidePromptForNotifications();
  settings->TelemetryEvent(SavedSettings::Telemetry::PushNotificationPopup, "user_said_yes");
}

void GameController::UserDismissesNotificationsRequest() {
  settings->SetNotificationsAllowed(false);
  gameState->HidePromptForNotifications();
  settings->TelemetryEvent(SavedSettings::Telemetry::PushNotificationPopup, "user_said_no");
}

void GameController::OnGdprChanged() {
  if (!settings->GdprAccept()) gameState->ShowGdpr();
}

void GameController::ResetGame(Level* defs) {
  // Marked once scheduled, so that later resets do not schedule the same reminder again.
  if (notifications && settings->NeedSetDailyMissionNotification() && notifications->HasPermission()) {
    notifications->ScheduleDailyMissionNotification(settings->NextDailyMissionsRegenDateTime());
    settings->MarkDailyMissionNotificationSet();
  }
  _deathImmunity = false;
  _isPlaying = false;
  _dailyRewardDeclined = false;
  if (ui) ui->ShowScreen(UiController::UiScreen::Title);
  if (defs == defsMainGame)
    gameState->OnRestart();
  else
    gameState->OnReturnToMissionsMenu();
  if (player) player->ResetPlayer();
  if (dolly) dolly->ResetDolly();
  diamondsThisGame = 0;
  _bonusScore = 0;
  _wonThisRun = 0;
  if (heightLimit) heightLimit->splashPlayed = false;
  if (dolly) dolly->SetMode(Dolly::Mode::Normal);
  // All four levels are put back, not only the next one, so the one just left is ready again too.
  for (Level* l : {defsMainGame, defsMissionEasy, defsMissionMedium, defsMissionHard})
    if (l) l->ResetLevel();
  // Set before the markers below are reset, as the finish line takes its length from it.
  _currentLevel = defs;
  if (swallowBox && defs) swallowBox->ResetSwallowBox(defs->waterColour);
  if (bestScore) bestScore->ResetIndicator(IsMainGameMode());
  if (finishLine && _currentLevel)
    finishLine->ResetIndicator(!IsMainGameMode(), static_cast<float>(_currentLevel->levelLength));
}

}  // namespace qm
