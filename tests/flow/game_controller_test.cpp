// The game controller's run cycle against a real settings store, screen
// state machine and player controller.

#include <gtest/gtest.h>

#include "game/flow/ChangingRoom.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/UiController.h"
#include "game/level/Level.h"
#include "game/meta/DailyRewardUi.h"
#include "game/player/FixedUpdateInputFlags.h"
#include "game/player/PlayerController2D.h"
#include "game/player/Puppet.h"
#include "game/services/AdManager.h"
#include "platform/physics/Body2D.h"
#include "platform/render/RenderTexture.h"
#include "platform/services/LocalAdNetwork.h"
#include "progress/SettingsFixture.h"

namespace qm {
namespace {

// Takes the game controller through runs, from the first accepted press to a death, a claim or a
// return to the main screen, and checks what that leaves in the settings and the screen state.
// Build creates and links the settings, the screen state manager, the player and four levels, and
// then starts them. No run is really played: PlaceAt puts the player at a distance and
// OnPlayerDied ends the run. While a screen transition plays, a latch holds back input, so the
// tests call EnableUIInteraction where the animation would have finished, before they press the
// next button.
class GameControllerTest : public SettingsTest {
 protected:
  GameController* game = nullptr;
  GameStateManager* gsm = nullptr;
  UiController* ui = nullptr;
  PlayerController2D* player = nullptr;
  // Index 0 is the main mode and 1 to 3 are the easy, medium and hard missions.
  Level* levels[4] = {};

  void Build(bool consent = true) {
    SavedSettings& s = Launch();
    s.SetGdprAccept(consent);
    Scene& sc = *scene;
    gsm = &sc.CreateObject("GameStateManager").AddComponent<GameStateManager>();
    gsm->settings = &s;
    ui = &sc.CreateObject("Ui").AddComponent<UiController>();
    gsm->uiController = ui;
    SceneObject& p = sc.CreateObject("Player");
    auto& body = p.AddComponent<Body2D>();
    body.SetGravityScale(0);  // the runs here are placed, not swung
    player = &p.AddComponent<PlayerController2D>();
    player->body = &body;
    player->inputFlags = &sc.CreateObject("Input").AddComponent<FixedUpdateInputFlags>();
    player->puppet = &p.AddComponent<Puppet>();
    const LevelMode modes[] = {LevelMode::MainMode, LevelMode::EasyMission, LevelMode::MediumMission,
                               LevelMode::HardMission};
    for (int i = 0; i < 4; ++i) {
      levels[i] = &sc.CreateObject("Level").AddComponent<Level>();
      levels[i]->levelMode = modes[i];
      // The missions get lengths of 300, 600 and 900; the main mode keeps 0.
      levels[i]->levelLength = i == 0 ? 0 : 300 * i;
    }
    game = &sc.CreateObject("Game").AddComponent<GameController>();
    game->defsMainGame = levels[0];
    game->defsMissionEasy = levels[1];
    game->defsMissionMedium = levels[2];
    game->defsMissionHard = levels[3];
    game->settings = &s;
    game->gameState = gsm;
    game->ui = ui;
    game->player = player;
    // Two targets are enough for the unlock cases: index 0 asks for 100 and index 1, the last, for
    // 250.
    game->unlockDistances = {100, 250};
    gsm->game = game;
    player->game = game;
    player->settings = &s;
    // Starts come last because the controller checks its required references there and throws when
    // one is missing.
    sc.RunStarts();
  }

  // Moves the player's visible centre to a distance in metres from the start.
  void PlaceAt(float metres) {
    // Undoes the conversion the tests apply to DistanceTraveled, so placing at 12 and multiplying
    // the result by distanceScale gives 12 again. It reads startingX, so call it after Build.
    player->transform().SetPosition({player->startingX + metres / game->distanceScale, 0, 0});
  }
  // Opens the latch and fires once. The start transition then closes the latch again, so a test
  // has to open it before it uses another button.
  void StartRun() {
    gsm->EnableUIInteraction();
    game->OnIsPlaying();
  }
};

TEST_F(GameControllerTest, OnlyTheFirstAcceptedFireStartsARun) {
  Build();
  EXPECT_FALSE(game->IsPlaying());
  const int attempts = settings->AttemptCount();
  StartRun();
  EXPECT_TRUE(game->IsPlaying());
  EXPECT_EQ(gsm->UiState(), GameStateManager::State::Playing);
  // With the latch open, the later fires can be refused only because a run is already on.
  gsm->EnableUIInteraction();
  game->OnIsPlaying();  // every later fire of the run
  game->OnIsPlaying();
  EXPECT_EQ(settings->AttemptCount(), attempts + 1);
}

struct UnlockCase {
  const char* name;
  int storedIdx, storedProgress;
  float metres;
  bool lockedCostumeLeft;
  int expectIdx, expectProgress;
  bool expectReward;
};

// GameControllerTest is already a test fixture, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second testing::Test base.
class UnlockRuleTest : public GameControllerTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockRuleTest, Death) {
  const UnlockCase c = GetParam();
  Build();
  // Owning every costume leaves nothing to give as a reward, which is the second way a reached
  // target can end.
  if (!c.lockedCostumeLeft)
    for (const Costume& cos : inv.costumes) settings->UnlockAsset(cos.Uid);
  settings->SetCurrentUnlockTargetDistanceIdx(c.storedIdx);
  settings->SetCurrentUnlockTargetDistanceProgress(c.storedProgress);
  StartRun();
  PlaceAt(c.metres);
  game->OnPlayerDied();
  EXPECT_EQ(settings->CurrentUnlockTargetDistanceIdx(), c.expectIdx);
  EXPECT_EQ(settings->CurrentUnlockTargetDistanceProgress(), c.expectProgress);
  // An empty id means that no reward is offered. At death the costume is only offered; it stays
  // locked until the player earns it.
  EXPECT_EQ(!game->rewardCostumeId().empty(), c.expectReward);
  if (c.expectReward) {
    EXPECT_FALSE(settings->IsUnlockedAsset(game->rewardCostumeId())) << "the reward is a locked costume";
  }
  EXPECT_FALSE(game->IsPlaying());
  // The run is over, yet the distance must still be readable.
  EXPECT_NEAR(game->DistanceTraveled() * game->distanceScale, c.metres, 1e-3);
}

// Metres count as whole numbers, so 10 + 45.9 is stored as 55. At the last entry 240 + 30 = 270
// passes 250: the reward is given and progress returns to 0, but the index stays at 1. With
// everything owned, progress stops at the target of 100 and the index does not move, so the target
// stays reached until there is something to give.
INSTANTIATE_TEST_SUITE_P(Cases, UnlockRuleTest,
                         ::testing::Values(
                             // [100, 250], index 0, progress 70, 45.9 m: sum 115, a = 100 = target.
                             UnlockCase{"TargetReachedWithALockedCostume", 0, 70, 45.9f, true, 1, 0, true},
                             UnlockCase{"TargetReachedWithEverythingOwned", 0, 70, 45.9f, false, 0, 100, false},
                             UnlockCase{"TargetNotReached", 0, 10, 45.9f, true, 0, 55, false},
                             UnlockCase{"IndexStaysAtTheLastEntry", 1, 240, 30.0f, true, 1, 0, true}),
                         [](const ::testing::TestParamInfo<UnlockCase>& i) { return std::string(i.param.name); });

// A final distance of 0 counts as nothing stored, so DistanceTraveled goes back to measuring the
// player. That is why moving the player after the death changes the answer from 0 to 12.
TEST_F(GameControllerTest, ADeathWhereTheRunStartedFallsBackToTheLiveDistance) {
  Build();
  StartRun();
  game->OnPlayerDied();
  EXPECT_FLOAT_EQ(game->finalDistance(), 0.0f);
  PlaceAt(12.0f);
  EXPECT_NEAR(game->DistanceTraveled() * game->distanceScale, 12.0f, 1e-3) << "with nothing stored, the player's own";
}

// The level given to ResetGame becomes the current one, and the mode follows from it. All four
// levels are checked for blocks, since the one just left has to be cleared as well.
TEST_F(GameControllerTest, ResetClearsEveryLevelAndKeepsTheLastDistance) {
  Build();
  StartRun();
  PlaceAt(20.0f);
  game->OnPlayerDied();
  const float last = game->finalDistance();
  EXPECT_GT(last, 0.0f);
  game->ResetGame(levels[2]);
  EXPECT_EQ(game->currentLevel(), levels[2]);
  EXPECT_EQ(game->LevelMode(), LevelMode::MediumMission);
  EXPECT_FALSE(game->IsMainGameMode());
  EXPECT_FLOAT_EQ(game->finalDistance(), last) << "a reset does not clear the last run's distance";
  for (Level* l : levels) EXPECT_EQ(l->EnabledBlockCount(), 0);
  EXPECT_EQ(game->diamondsThisGame, 0);
}

TEST_F(GameControllerTest, AMissionDeathTakesALife) {
  Build();
  // The mission has to be chosen before the run starts. Five metres is far short of its length of
  // 300, so this death is a failed mission.
  game->ResetGame(levels[1]);
  const int lives = settings->MissionLives();
  StartRun();
  PlaceAt(5.0f);
  game->OnPlayerDied();
  EXPECT_EQ(settings->MissionLives(), lives - 1);
}

TEST_F(GameControllerTest, DiamondsCountForTheRunUntilTaken) {
  Build();
  StartRun();
  for (int i = 0; i < 3; ++i) game->IncreaseScore(1);
  EXPECT_EQ(game->diamondsThisGame, 3);
  game->OnPlayerDied();
  // Read after the death, so the three diamonds must come from the claim itself.
  const int before = settings->CoinBalance();
  gsm->EnableUIInteraction();
  game->Claim1xDiamonds();
  EXPECT_EQ(settings->CoinBalance(), before + 3);
  EXPECT_EQ(game->diamondsThisGame, 0);
}

TEST_F(GameControllerTest, AChestWithEveryFlaggedCostumeOwnedYieldsItsDiamonds) {
  // The entries have equal weight. If an outfit could still be drawn, the chance of 20 draws all
  // giving diamonds would be 1 in 2^20, about one in a million, so the loop would almost surely
  // catch it.
  inv.rareRewards = {{ShopInventory::ChestContentType::Coin25, 1.0f}, {ShopInventory::ChestContentType::Outfit, 1.0f}};
  for (Costume& c : inv.costumes) c.isRare = true;
  Build();
  for (const Costume& c : inv.costumes) settings->UnlockAsset(c.Uid);
  auto& chest = scene->CreateObject("Chest").AddComponent<DailyRewardUi>();
  chest.settings = settings;
  for (int i = 0; i < 20; ++i) {
    chest.ChooseReward();
    EXPECT_EQ(chest.rewardType(), ShopInventory::ChestContentType::Coin25);
  }
}

TEST_F(GameControllerTest, AnOpenedChestBooksTheNextOneAndTheLastDelayRepeats) {
  Build();
  game->dailyRewardDelaysSeconds = {60, 3600};
  game->NotificationForChestNumber = 0;  // no prompt in this test
  // The delay index starts at 0. The first booking uses 60 seconds and moves the index to 1; the
  // second and third both use 3600, because the index stops at the last entry. It therefore reads
  // 1 after each of the three.
  for (int chest = 0; chest < 3; ++chest) {
    const DateTime now = Clock::Now();
    game->BookNextDailyReward();
    const int expected = chest == 0 ? 60 : 3600;
    EXPECT_NEAR(settings->NextDailyUnlockDateTime().SecondsSince(now), expected, 1e-3) << "chest " << chest;
    EXPECT_EQ(settings->CurrentDailyRewardDelayIdx(), 1);
    EXPECT_EQ(settings->ChestsOpened(), chest + 1);
  }
}

// Uses the numbers of the first unlock case: 70 + 45 passes 100, so the death moves the index to
// 1. Declining puts the index back to 0 and leaves progress at 0, not at the 70 from before the
// run.
TEST_F(GameControllerTest, LettingTheRewardOutfitGoUndoesTheAdvance) {
  Build();
  settings->SetCurrentUnlockTargetDistanceIdx(0);
  settings->SetCurrentUnlockTargetDistanceProgress(70);
  StartRun();
  PlaceAt(45.9f);
  game->OnPlayerDied();
  ASSERT_EQ(settings->CurrentUnlockTargetDistanceIdx(), 1);
  ASSERT_FALSE(game->rewardCostumeId().empty());
  gsm->EnableUIInteraction();
  ASSERT_EQ(gsm->UiState(), GameStateManager::State::GameOver);
  game->OnLoseItClicked();
  EXPECT_EQ(settings->CurrentUnlockTargetDistanceIdx(), 0) << "the same target must be run again";
  EXPECT_EQ(settings->CurrentUnlockTargetDistanceProgress(), 0);
  EXPECT_FALSE(settings->IsUnlockedAsset(game->rewardCostumeId()));
}

TEST_F(GameControllerTest, DoublingCreditsTheRunsDiamondsTwiceInAllEvenWhenPressedTwice) {
  Build();
  LocalAdNetwork network;
  network.Configure({});
  auto& ads = scene->CreateObject("Ads").AddComponent<AdManager>();
  ads.settings = settings;
  ads.network = &network;
  game->adManager = &ads;
  // The ad manager was added after Build had run the starts, so they are run again for it.
  scene->RunStarts();
  for (int i = 0; i < 80; ++i) scene->Frame(1.0 / 60);  // an ad loads
  ASSERT_TRUE(ads.IsRewardVideoAvailable());
  const int balance = settings->CoinBalance();
  StartRun();
  game->IncreaseScore(6);
  game->OnPlayerDied();
  gsm->EnableUIInteraction();
  // The first call ends the start transition and lets the panel in; the second stands for the
  // panel having arrived.
  gsm->EnableUIInteraction();
  // The payment comes in two halves: 6 at the press and 6 when the ad has been watched, 12 in all.
  // The second press comes while the ad is up and must not add a third. The 480 frames that follow
  // are eight seconds, enough for the ad to finish.
  game->Claim2xDiamonds();
  EXPECT_EQ(settings->CoinBalance(), balance + 6) << "the run's diamonds at the press";
  EXPECT_EQ(game->DiamondsWonThisRun(), 6) << "the panel shows what was won, not NO DIAMONDS";
  game->Claim2xDiamonds();  // the ad is up: nothing more
  for (int i = 0; i < 8 * 60; ++i) scene->Frame(1.0 / 60);
  EXPECT_EQ(settings->CoinBalance(), balance + 12) << "and the same again once the ad has paid";
}

// One metre backwards is held at 0. Counted as -1 it would take the stored progress from 2 down to
// 1 and lower the total distance. The final distance of 0 sends the second reading back to the
// live position, so the limit has to hold there too.
TEST_F(GameControllerTest, ABackwardSwingIsNoDistanceAndProgressNeverGoesBack) {
  Build();
  settings->SetCurrentUnlockTargetDistanceProgress(2);
  const float total = settings->TotalDistance();
  StartRun();
  PlaceAt(-1.0f);
  EXPECT_FLOAT_EQ(game->DistanceTraveled(), 0.0f);
  game->OnPlayerDied();
  EXPECT_FLOAT_EQ(game->DistanceTraveled(), 0.0f);
  EXPECT_EQ(settings->CurrentUnlockTargetDistanceProgress(), 2);
  EXPECT_FLOAT_EQ(settings->TotalDistance(), total);
}

TEST_F(GameControllerTest, BackInARunEndsItKeepsItsDiamondsAndReturnsToMain) {
  Build();
  const int balance = settings->CoinBalance();
  StartRun();
  gsm->EnableUIInteraction();  // the start transition has played
  game->IncreaseScore(3);
  PlaceAt(30.0f);
  // Leaving this way pays the run's diamonds without a claim, and the run's count goes to 0 so
  // that they cannot be paid again.
  gsm->OnBackButtonPressed();
  EXPECT_FALSE(game->IsPlaying());
  EXPECT_EQ(gsm->UiState(), GameStateManager::State::Main);
  EXPECT_EQ(settings->CoinBalance(), balance + 3);
  EXPECT_EQ(game->diamondsThisGame, 0);
  // A death reported after the run was left (the end of a zap) is no run's.
  const float total = settings->TotalDistance();
  game->OnPlayerDied();
  EXPECT_EQ(gsm->UiState(), GameStateManager::State::Main);
  EXPECT_FLOAT_EQ(settings->TotalDistance(), total);
  // The next hold starts a run again.
  gsm->EnableUIInteraction();
  game->OnIsPlaying();
  EXPECT_TRUE(game->IsPlaying());
}

// The reverse of the test above: the latch is not opened after the start, so the press changes
// nothing and the run goes on.
TEST_F(GameControllerTest, BackDuringTheRunsOwnStartTransitionWaits) {
  Build();
  StartRun();  // the latch is still closed by "PlayGame"
  gsm->OnBackButtonPressed();
  EXPECT_TRUE(game->IsPlaying());
  EXPECT_EQ(gsm->UiState(), GameStateManager::State::Playing);
}

TEST_F(GameControllerTest, ClosingTheGameOnAGameOverPanelKeepsTheRunsDiamonds) {
  Build();
  const int balance = settings->CoinBalance();
  StartRun();
  game->IncreaseScore(4);
  game->OnPlayerDied();
  gsm->EnableUIInteraction();
  ASSERT_EQ(gsm->UiState(), GameStateManager::State::GameOver);
  // The first call moves the 4 diamonds to the balance and the second finds none left, so the gain
  // is 4 and not 8.
  game->CreditUnclaimedDiamonds();
  game->CreditUnclaimedDiamonds();
  EXPECT_EQ(settings->CoinBalance(), balance + 4) << "credited once";
}

// No claim button is pressed here. Going back has to credit the diamonds by itself.
TEST_F(GameControllerTest, BackFromAGameOverPanelKeepsTheRunsDiamonds) {
  Build();
  const int balance = settings->CoinBalance();
  StartRun();
  game->IncreaseScore(2);
  game->OnPlayerDied();
  gsm->EnableUIInteraction();  // the start transition ends: the panel comes in
  gsm->EnableUIInteraction();  // and has come in
  gsm->OnBackButtonPressed();
  EXPECT_EQ(gsm->UiState(), GameStateManager::State::Main);
  EXPECT_EQ(settings->CoinBalance(), balance + 2);
}

TEST_F(GameControllerTest, TheChestsDiamondsAreKeptWithTheBookingAndCreditedOnceTheyFlyOrTheScreenIsLeft) {
  // With a single entry the draw is certain, so the test can expect exactly 50.
  inv.rareRewards = {{ShopInventory::ChestContentType::Coin50, 1.0f}};
  Build();
  game->dailyRewardDelaysSeconds = {600};
  auto& chest = scene->CreateObject("Chest").AddComponent<DailyRewardUi>();
  chest.settings = settings;
  chest.game = game;
  const int balance = settings->CoinBalance();
  // The two calls stand for the tap and the end of the opening animation. The animation's end
  // books the next chest and records the diamonds as pending; the balance does not change yet.
  chest.OnTapDailyRewardChest();
  chest.OnChestOpenAnimComplete();
  EXPECT_EQ(settings->CoinBalance(), balance) << "not yet: they fly first";
  EXPECT_EQ(settings->PendingChestDiamonds(), 50);
  // The booking is 600 seconds ahead; the looser bound allows for the time the test itself takes.
  EXPECT_GT(settings->NextDailyUnlockDateTime().SecondsSince(Clock::Now()), 590.0);
  EXPECT_EQ(settings->ChestsOpened(), 1);
  {
    // What was won is on disk, with the booking, as one commit.
    PreferenceStore disk(services->prefs().path());
    EXPECT_EQ(disk.GetInt(SavedSettings::Keys::PendingChestDiamonds), 50);
    EXPECT_EQ(disk.GetInt(SavedSettings::Keys::ChestsUnlocked), 1);
  }
  // Back in the middle of the reveal: the offer is reset, and as the chest
  // screen is not on, the diamonds are the player's at the next frame.
  chest.ResetOffer();
  EXPECT_FALSE(chest.isChestTapped());
  scene->Frame(1.0 / 60);
  EXPECT_EQ(settings->CoinBalance(), balance + 50);
  EXPECT_EQ(settings->PendingChestDiamonds(), 0);
  // The flight that was due finds nothing more to pay.
  game->FlyChestDiamonds();
  // Five seconds is time for a flight to land. The pending amount is already 0, so the balance
  // must stay at 50 more than at the start.
  for (int i = 0; i < 5 * 60; ++i) scene->Frame(1.0 / 60);
  EXPECT_EQ(settings->CoinBalance(), balance + 50);
}

// The diamond prize stands in the changing room until its diamonds fly: then
// it is they that are seen, flying to the balance, and the stand is empty.
TEST_F(GameControllerTest, TheDiamondPrizeLeavesItsStandAsItsDiamondsFly) {
  inv.rareRewards = {{ShopInventory::ChestContentType::Coin50, 1.0f}};
  Build();
  game->dailyRewardDelaysSeconds = {600};
  auto& room = scene->CreateObject("Room").AddComponent<ChangingRoom>();
  // Only the diamond prop is needed for this prize, so the room's other props are left unset.
  room.rewardDiamond = &scene->CreateObject("Diamond");
  game->changingRoom = &room;
  auto& chest = scene->CreateObject("Chest").AddComponent<DailyRewardUi>();
  chest.settings = settings;
  chest.game = game;
  chest.prizeInRoom = true;
  // The chest fell due five seconds ago, so the daily reward screen can open. With that screen on,
  // the diamonds wait for their flight and are not credited at the next frame as in the test
  // above.
  settings->SetNextDailyUnlockDateTime(Clock::Now().AddSeconds(-5));
  gsm->OnShowDailyReward();
  chest.OnTapDailyRewardChest();
  chest.OnChestOpenAnimComplete();
  EXPECT_TRUE(room.rewardDiamond->activeSelf()) << "the prize shows on its stand";
  // 190 frames are a little over three seconds, by which time the diamonds have left the stand.
  for (int i = 0; i < 60 * 3 + 10; ++i) scene->Frame(1.0 / 60);
  EXPECT_FALSE(room.rewardDiamond->activeSelf()) << "it flies as diamonds";
}

TEST_F(GameControllerTest, NoThanksOnAClosedChestLeavesWithoutOpeningIt) {
  Build();
  auto& chest = scene->CreateObject("Chest").AddComponent<DailyRewardUi>();
  chest.settings = settings;
  chest.game = game;
  const int balance = settings->CoinBalance();
  settings->SetNextDailyUnlockDateTime(Clock::Now().AddSeconds(-5));
  gsm->OnShowDailyReward();
  ASSERT_EQ(gsm->UiState(), GameStateManager::State::DailyReward);
  gsm->EnableUIInteraction();
  // The chest has not been tapped, so declining only leaves the screen: nothing is opened,
  // credited or counted.
  chest.OnDeclineButtonClicked();
  EXPECT_FALSE(chest.isChestTapped());
  EXPECT_EQ(gsm->UiState(), GameStateManager::State::Main);
  EXPECT_EQ(settings->CoinBalance(), balance);
  EXPECT_EQ(settings->ChestsOpened(), 0);
  // "YES PLEASE" on a legendary chest is an answer of yes.
  chest.offeredChest = DailyRewardUi::ChestType::Legendary;
  chest.OnDeclineButtonClicked();
  EXPECT_TRUE(chest.isChestTapped());
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Needs no settings store, so it is a plain TEST with a bare scene and a controller that has
// nothing linked.
TEST(GameControllerWiring, AMissingRequiredReferenceStopsAtStartWithItsName) {
  Scene scene;
  scene.CreateObject("Game").AddComponent<GameController>();
  // EXPECT_THROW checks only the type of the exception. Catching it here lets the test read the
  // message, which has to name the component, its object and the missing field.
  try {
    scene.RunStarts();
    FAIL() << "a game controller without its settings started";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("qm::GameController on 'Game': the required reference 'settings'"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace qm
