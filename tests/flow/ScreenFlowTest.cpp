// The screen-flow graph driven by the real state machine: every transition
// reopens the latch when it has played, and the right panels are left on
// screen.

#include <set>

#include "FlowFixture.h"
#include "game/catalogue/Backpack.h"
#include "game/catalogue/Costume.h"

namespace qm {
namespace {

using G = GameStateManager;

// Plays user intents on the game state manager and checks where the screens end up. A test
// launches the scene, then passes each intent to Do, which waits for the latch to reopen before
// the next one, and ExpectScreen compares the state and the exact set of live panels. State and
// panels are checked apart because several panels share one state, as the game-over ones do. Tests
// that need to look in the middle of a transition call the state manager directly instead of
// through Do.
class ScreenFlowTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    prize.Uid = "c.prize";
    pack.Uid = "b.prize";
  }
  // Runs one user intent and lets its animation play out.
  void Do(const std::function<void()>& op) {
    op();
    // A fatal assertion leaves only this function: the test body goes on with its next step, so
    // the first failure reported is the one to read.
    ASSERT_TRUE(SettleLatch()) << "the latch stayed closed";
    Seconds(0.1);
  }
  void ExpectScreen(State state, std::set<std::string> panels) {
    EXPECT_EQ(gsm->UiState(), state);
    auto live = LivePanels();
    // Compared as sets, so the order of the panels does not matter but one panel too many fails as
    // surely as one missing. Being live is not enough: the loop below also wants each one fully
    // shown.
    EXPECT_EQ(std::set<std::string>(live.begin(), live.end()), panels);
    for (auto& p : panels) EXPECT_TRUE(Visible(p)) << p << " not fully shown";
  }
  Costume prize;
  Backpack pack;
};

TEST_F(ScreenFlowTest, ARunFromTheMainScreenToGameOverAndBack) {
  Launch(true, true);
  Seconds(0.5);
  ExpectScreen(State::Main, {"Title"});
  Do([&] { gsm->OnPlayGame(); });
  ExpectScreen(State::Playing, {"Hud"});
  Do([&] { gsm->OnPlayerDied(nullptr, false); });
  ExpectScreen(State::GameOver, {"GameOverPanel"});
  // This way back goes through the game controller's reset; the reward test below leaves the same
  // panel with the back button.
  Do([&] { game->ResetGame(game->defsMainGame); });
  ExpectScreen(State::Main, {"Title"});
}

TEST_F(ScreenFlowTest, TheRewardOutfitPanelGivesWayToThePlainOne) {
  Launch(true, true);
  Do([&] { gsm->OnPlayGame(); });
  // A prize instead of null brings up the reward panel first. Leaving it changes the panel only,
  // as the state is GameOver before and after.
  Do([&] { gsm->OnPlayerDied(&prize, false); });
  ExpectScreen(State::GameOver, {"RewardPanel"});
  Do([&] { gsm->ExitGameOverRewarded(); });
  ExpectScreen(State::GameOver, {"GameOverPanel"});
  Do([&] { gsm->OnBackButtonPressed(); });
  ExpectScreen(State::Main, {"Title"});
}

TEST_F(ScreenFlowTest, MissionsFromTheMenuToEachEndAndBackToTheMenu) {
  Launch(true, true);
  Do([&] { gsm->GoToDailyMissions(); });
  ExpectScreen(State::DailyMissions, {"MissionsPanel"});
  Do([&] { gsm->StartDailyMission(); });
  ExpectScreen(State::StartMission, {"StartMissionPanel"});
  Do([&] { gsm->OnPlayGame(); });
  ExpectScreen(State::Playing, {"Hud", "MissionHud"});
  // With true as the second argument the death ends on the mission-failed panel; the plain run
  // passes false and gets the ordinary game-over panel.
  Do([&] { gsm->OnPlayerDied(nullptr, true); });
  ExpectScreen(State::GameOver, {"MissionFailedPanel"});
  Do([&] { gsm->OnReturnToMissionsMenu(); });
  ExpectScreen(State::DailyMissions, {"MissionsPanel"});

  Do([&] { gsm->StartDailyMission(); });
  Do([&] { gsm->OnPlayGame(); });
  // The first argument chooses the panel: false gives the completed panel, true, further down, the
  // bundle.
  Do([&] { gsm->OnMissionCompleted(false, &prize, &pack); });
  ExpectScreen(State::GameOver, {"MissionCompletedPanel"});
  Do([&] { gsm->OnReturnToMissionsMenu(); });

  // The bundle: left without claiming, the menu shows while the state stays
  // GameOver; the next reset brings the state along without a stuck latch.
  Do([&] { gsm->StartDailyMission(); });
  Do([&] { gsm->OnPlayGame(); });
  Do([&] { gsm->OnMissionCompleted(true, &prize, &pack); });
  ExpectScreen(State::GameOver, {"MissionBundlePanel"});
  Do([&] { gsm->ExitMissionsRewarded(); });
  ExpectScreen(State::GameOver, {"MissionsPanel"});
  // The same panel is up before and after this call; what moves is the state, from GameOver to
  // DailyMissions.
  Do([&] { gsm->OnReturnToMissionsMenu(); });
  ExpectScreen(State::DailyMissions, {"MissionsPanel"});
  Do([&] { gsm->OnBackButtonPressed(); });
  ExpectScreen(State::Main, {"Title"});
}

TEST_F(ScreenFlowTest, TheChestAndTheNotificationsPromptReturnToMain) {
  Launch(true, true);
  Do([&] { gsm->OnShowDailyReward(); });
  ExpectScreen(State::DailyReward, {"ChestPanel"});
  Do([&] { gsm->ShowPromptForNotifications(); });
  ExpectScreen(State::NotificationsPrompt, {"NotificationsPanel"});
  // The prompt was opened from the chest, yet closing it leads to the main screen and not back to
  // the chest.
  Do([&] { gsm->HidePromptForNotifications(); });
  ExpectScreen(State::Main, {"Title"});
  Do([&] { gsm->OnShowDailyReward(); });
  Do([&] { gsm->OnHideDailyReward(); });
  ExpectScreen(State::Main, {"Title"});
}

TEST_F(ScreenFlowTest, SettingsAndShopOpenAndCloseWithTheBackButton) {
  Launch(true, true);
  Do([&] { gsm->OnSettingsButtonPressed(); });
  ExpectScreen(State::Settings, {"SettingsPanel"});
  Do([&] { gsm->OnBackButtonPressed(); });
  ExpectScreen(State::Main, {"Title"});
  Do([&] { gsm->OnShopButtonPressed(); });
  ExpectScreen(State::Shop, {"ShopPanel"});
  Do([&] { gsm->OnBackButtonPressed(); });
  ExpectScreen(State::Main, {"Title"});
}

// Whatever screen the graph shows, a trigger sent through the latch comes
// back as EnableUIInteraction: no request can lock the screens for good.
TEST_F(ScreenFlowTest, EveryLatchedTriggerFromEveryScreenReopensTheLatch) {
  Launch(true, true);
  AnimLayer& screens = anim->layer(ScreenFlowLayer::Screens);
  std::vector<std::string> names;
  // Read from the layer itself, so a state added to the graph is tried without a change here.
  for (auto& s : screens.states) names.push_back(s.name);
  for (const std::string& from : names) {
    for (auto& [trigger, id] : LatchedTriggers()) {
      SCOPED_TRACE(from + " + " + trigger);
      // Play moves only the animator, so the state manager is set to Main with an open latch
      // afterwards; otherwise the settings request below could be refused and the latch would
      // never close.
      anim->Play(from, ScreenFlowLayer::Screens);
      Seconds(0.5);
      gsm->SetUiState(State::Main);
      gsm->EnableUIInteraction();
      gsm->OnSettingsButtonPressed();  // any accepted request: closes the latch
      // Drops what the settings request left set, so that the reopening is owed to the trigger
      // under test.
      ClearTriggers();
      anim->SetTrigger(id);
      EXPECT_TRUE(SettleLatch());
      // An unused trigger would stay set and could fire later from some other screen.
      EXPECT_FALSE(anim->IsTriggerSet(id)) << "the trigger was left waiting";
    }
  }
}

TEST_F(ScreenFlowTest, TheConsentScreenCoversTheFlowUntilConsentIsGiven) {
  Launch(/*consent=*/false, true);
  Seconds(0.5);
  EXPECT_TRUE(Visible("ConsentPanel"));
  EXPECT_EQ(gsm->UiState(), State::GDPR);

  settings->SetGdprAccept(true);
  Do([&] { gsm->HideGdpr(); });
  EXPECT_FALSE(scene->FindIncludingInactive("ConsentPanel")->activeSelf());
  ExpectScreen(State::Main, {"Title"});

  // Withdrawn on the settings screen: the consent screen comes back over it.
  Do([&] { gsm->OnSettingsButtonPressed(); });
  // Nothing is called on the state manager here: the flow has to notice the changed setting by
  // itself.
  settings->SetGdprAccept(false);
  Seconds(0.5);
  EXPECT_TRUE(Visible("ConsentPanel"));
  EXPECT_EQ(gsm->UiState(), State::GDPR);
  settings->SetGdprAccept(true);
  // Consent given again leads to the main screen, not to the settings screen it was withdrawn on.
  Do([&] { gsm->HideGdpr(); });
  ExpectScreen(State::Main, {"Title"});
}

TEST_F(ScreenFlowTest, ShowNoThanksHoldsTheSecondaryButtonBackForAMoment) {
  Launch(true, true);
  Seconds(0.5);
  EXPECT_TRUE(Visible("ContinueButton"));
  Do([&] { gsm->OnPlayGame(); });
  game->diamondsThisGame = 3;
  // Called without Do, whose wait for the latch could use up the delay that the next check has to
  // fall into.
  gsm->OnPlayerDied(nullptr, false);
  Seconds(0.5);
  EXPECT_FALSE(scene->FindIncludingInactive("ContinueButton")->activeSelf());
  // The delay and the fade are added up, since Visible asks for a button that is fully shown.
  Seconds(setup.timings.noThanksDelay + setup.timings.noThanksFade);
  EXPECT_TRUE(Visible("ContinueButton"));
}

TEST_F(ScreenFlowTest, TheTutorialHintFollowsResetAndTheRope) {
  Launch(true, true);
  Seconds(0.5);
  EXPECT_EQ(tutorialResets, 1);
  EXPECT_TRUE(Visible("TutorialHint"));
  EXPECT_EQ(anim->CurrentStateName(ScreenFlowLayer::Tutorial), "Hold");
  Do([&] { gsm->OnPlayGame(); });
  gsm->SetTutorialRopeEngaged(true);
  Seconds(0.5);
  EXPECT_EQ(anim->CurrentStateName(ScreenFlowLayer::Tutorial), "Release");
  EXPECT_TRUE(Visible("TutorialHint"));
  gsm->SetTutorialRopeEngaged(false);
  // Letting go of the rope ends the hint, and the longer wait gives it time to go before its
  // object is checked.
  Seconds(1.0);
  EXPECT_EQ(anim->CurrentStateName(ScreenFlowLayer::Tutorial), "Off");
  EXPECT_FALSE(scene->FindIncludingInactive("TutorialHint")->activeSelf());
  // Back on the main screen it starts over.
  Do([&] { gsm->OnBackButtonPressed(); });
  EXPECT_EQ(tutorialResets, 2);
  EXPECT_TRUE(Visible("TutorialHint"));
}

TEST_F(ScreenFlowTest, AnEarlyDeathStillReachesTheGameOverPanel) {
  Launch(true, true);
  Seconds(0.5);
  // Asserted because the test means nothing unless the start was accepted: the death has to arrive
  // while that transition still plays.
  ASSERT_TRUE(gsm->OnPlayGame());
  Frames(2);  // well inside the start transition
  gsm->OnPlayerDied(nullptr, false);
  ASSERT_TRUE(SettleLatch());
  // A second wait, for the game-over transition that can only follow once the start transition has
  // finished.
  ASSERT_TRUE(SettleLatch());
  Seconds(0.5);
  ExpectScreen(State::GameOver, {"GameOverPanel"});
}

}  // namespace
}  // namespace qm
