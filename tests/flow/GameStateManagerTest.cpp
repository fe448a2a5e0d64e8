// The screen state machine on a bare screen-flow controller: which trigger
// each operation fires from which screen, the latch, and the side steps.

#include <functional>

#include "FlowFixture.h"
#include "game/catalogue/Backpack.h"
#include "game/catalogue/Costume.h"

namespace qm {
namespace {

using G = GameStateManager;

// One operation of the state machine with the screens that accept it, the one latched trigger it
// must fire and the screen it must end on. An operation whose result depends on its arguments has
// a row for each outcome, told apart by the op text.
struct Row {
  const char* op;
  // Receives the fixture's prize costume and backpack; a row that does not need them takes them as
  // unnamed parameters, and a row that tests a missing prize passes nullptr itself.
  std::function<void(G&, const Costume*, const Backpack*)> call;
  std::vector<State> from;  // empty: every state
  int trigger;
  State to;
};

// The expected behaviour as data, built once. A new operation needs a row here, and a new latched
// trigger must also be in LatchedTriggers(), or the comparison of fired names cannot see it.
const std::vector<Row>& Table() {
  // Nine of the ten entries of AllStates(), with Main left out. Both lists are kept by hand, so a
  // new state that accepts the back button has to be added to both.
  static const std::vector<State> notMain = {State::Settings,      State::Shop,         State::Playing,
                                             State::GameOver,      State::DailyReward,  State::GDPR,
                                             State::DailyMissions, State::StartMission, State::NotificationsPrompt};
  // The death rows fix the precedence: a reward costume alone gives GoToGameOverRewarded, but the
  // mission flag sends the same costume to plain GoToGameOver. The completion rows want all three
  // for the bundle: the flag, a costume and a backpack; with any of them missing the trigger is
  // GotoMissionCompleted. Both Exit rows stay on GameOver, so there the trigger is what shows that
  // something happened.
  static const std::vector<Row> rows = {
      {"OnPlayGame",
       [](G& g, auto, auto) { g.OnPlayGame(); },
       {State::Main, State::GameOver, State::StartMission},
       G::PlayGame,
       State::Playing},
      {"OnShowDailyReward",
       [](G& g, auto, auto) { g.OnShowDailyReward(); },
       {State::Main},
       G::ShowDailyReward,
       State::DailyReward},
      {"OnHideDailyReward",
       [](G& g, auto, auto) { g.OnHideDailyReward(); },
       {State::DailyReward},
       G::ReturnToMainMenu,
       State::Main},
      {"ShowPromptForNotifications",
       [](G& g, auto, auto) { g.ShowPromptForNotifications(); },
       {State::DailyReward},
       G::PromptForNotifications,
       State::NotificationsPrompt},
      {"HidePromptForNotifications",
       [](G& g, auto, auto) { g.HidePromptForNotifications(); },
       {State::NotificationsPrompt},
       G::ReturnToMainMenu,
       State::Main},
      {"OnSettingsButtonPressed",
       [](G& g, auto, auto) { g.OnSettingsButtonPressed(); },
       {State::Main},
       G::GoToSettings,
       State::Settings},
      {"OnShopButtonPressed",
       [](G& g, auto, auto) { g.OnShopButtonPressed(); },
       {State::Main},
       G::GoToShop,
       State::Shop},
      {"GoToDailyMissions",
       [](G& g, auto, auto) { g.GoToDailyMissions(); },
       {State::Main},
       G::DailyMissions,
       State::DailyMissions},
      {"StartDailyMission",
       [](G& g, auto, auto) { g.StartDailyMission(); },
       {State::DailyMissions},
       G::StartMission,
       State::StartMission},
      {"OnPlayerDied plain",
       [](G& g, auto, auto) { g.OnPlayerDied(nullptr, false); },
       {State::Playing},
       G::GoToGameOver,
       State::GameOver},
      {"OnPlayerDied reward",
       [](G& g, const Costume* c, auto) { g.OnPlayerDied(c, false); },
       {State::Playing},
       G::GoToGameOverRewarded,
       State::GameOver},
      {"OnPlayerDied mission",
       [](G& g, const Costume* c, auto) { g.OnPlayerDied(c, true); },
       {State::Playing},
       G::GoToGameOver,
       State::GameOver},
      {"OnMissionCompleted bundle",
       [](G& g, const Costume* c, const Backpack* b) { g.OnMissionCompleted(true, c, b); },
       {State::Playing},
       G::GotoMissionsCompletedRewarded,
       State::GameOver},
      {"OnMissionCompleted prize missing",
       [](G& g, const Costume* c, auto) { g.OnMissionCompleted(true, c, nullptr); },
       {State::Playing},
       G::GotoMissionCompleted,
       State::GameOver},
      {"OnMissionCompleted not all",
       [](G& g, const Costume* c, const Backpack* b) { g.OnMissionCompleted(false, c, b); },
       {State::Playing},
       G::GotoMissionCompleted,
       State::GameOver},
      {"ExitGameOverRewarded",
       [](G& g, auto, auto) { g.ExitGameOverRewarded(); },
       {State::GameOver},
       G::GoToGameOver,
       State::GameOver},
      {"ExitMissionsRewarded",
       [](G& g, auto, auto) { g.ExitMissionsRewarded(); },
       {State::GameOver},
       G::ReturnToMissionMenu,
       State::GameOver},
      {"OnRestart", [](G& g, auto, auto) { g.OnRestart(); }, {State::GameOver}, G::ReturnToMainMenu, State::Main},
      {"OnReturnToMissionsMenu",
       [](G& g, auto, auto) { g.OnReturnToMissionsMenu(); },
       {State::GameOver},
       G::ReturnToMissionMenu,
       State::DailyMissions},
      {"OnBackButtonPressed", [](G& g, auto, auto) { g.OnBackButtonPressed(); }, notMain, G::ReturnToMainMenu,
       State::Main},
      {"HideGdpr with consent", [](G& g, auto, auto) { g.HideGdpr(); }, {}, G::ReturnToMainMenu, State::Main},
  };
  return rows;
}

class StateMachineTest : public FlowFixture {
 protected:
  // Known by its Uid alone and absent from the fixture's inventory, which holds c.base and b.base.
  Costume prize;
  Backpack pack;
  void SetUp() override {
    FlowFixture::SetUp();
    prize.Uid = "c.prize";
    pack.Uid = "b.prize";
  }
  // The latch closed by a transition still playing, on screen `s`.
  void OnWithLatchClosed(State s) {
    // Opening the settings from Main is an ordinary accepted transition and leaves the latch
    // closed. SetUiState then swaps the screen without reopening it, and the triggers are cleared
    // last so that GoToSettings is not taken for the tested operation's own.
    On(State::Main);
    gsm->OnSettingsButtonPressed();
    ASSERT_FALSE(gsm->uiInteractionEnabled());
    gsm->SetUiState(s);
    ClearTriggers();
  }
};

// Crosses 21 rows with 10 states on one launched scene. A listed state must give the full
// transition, any other state must change nothing, and a listed state must also be refused while
// the latch is closed.
TEST_F(StateMachineTest, EveryRowActsFromItsStatesOnlyAndPassesTheLatch) {
  // The default launch stores consent, which the HideGdpr row needs: without it that call is
  // refused.
  Launch();
  for (const Row& row : Table()) {
    for (State s : AllStates()) {
      const bool listed = row.from.empty() || std::find(row.from.begin(), row.from.end(), s) != row.from.end();
      SCOPED_TRACE(std::string(row.op) + " from " + std::string(G::StateName(s)));

      On(s);
      // The log keeps growing through the loop, so the check is on the difference, not on the
      // total.
      const int before = AcceptedTransitions();
      row.call(*gsm, &prize, &pack);
      if (listed) {
        // Comparing the whole list of names, for example {"GoToShop"}, catches a second trigger
        // fired beside the right one as well as a missing one.
        std::vector<std::string> expected;
        for (auto& [name, id] : LatchedTriggers())
          if (id == row.trigger) expected.push_back(name);
        EXPECT_EQ(FiredLatched(), expected);
        EXPECT_EQ(gsm->UiState(), row.to);
        EXPECT_FALSE(gsm->uiInteractionEnabled());
        // Exactly one more acceptance: an operation that asked for the latch twice and got it
        // twice would show as before + 2.
        EXPECT_EQ(AcceptedTransitions(), before + 1);
      } else {
        EXPECT_TRUE(FiredLatched().empty());
        EXPECT_EQ(gsm->UiState(), s);
        // A refusal must not take the latch, or the next valid tap would be lost.
        EXPECT_TRUE(gsm->uiInteractionEnabled());
      }

      // States outside the list were refused for the state already, so the closed latch can be
      // told apart as the cause in listed states alone.
      if (listed) {
        // The same request while an earlier transition holds the latch.
        OnWithLatchClosed(s);
        row.call(*gsm, &prize, &pack);
        EXPECT_TRUE(FiredLatched().empty());
        EXPECT_EQ(gsm->UiState(), s);
      }
    }
  }
}

TEST_F(StateMachineTest, ASecondShopTapIsRefused) {
  Launch();
  gsm->OnShopButtonPressed();
  EXPECT_EQ(gsm->UiState(), State::Shop);
  // Without this the first tap's trigger would still be set and the refusal below could not be
  // seen.
  ClearTriggers();
  gsm->OnShopButtonPressed();
  EXPECT_FALSE(Fired(G::GoToShop));
  EXPECT_EQ(AcceptedTransitions(), 1);
  // The second tap met both a closed latch and the wrong screen. Opening the latch leaves the
  // screen as the one remaining reason for the third refusal.
  gsm->EnableUIInteraction();
  gsm->OnShopButtonPressed();  // still refused: not on the main screen
  EXPECT_FALSE(Fired(G::GoToShop));
}

TEST_F(StateMachineTest, DeathRevealsTheSecondaryButtonOnlyWhenThereAreDiamondsToTake) {
  struct Case {
    int diamonds;
    bool reward;
    bool noThanks;
  };
  // ShowNoThanks fires for 5 diamonds without a reward and also for a reward with 0 diamonds; a
  // plain death with 0 diamonds is the case that leaves it unset.
  for (Case c : {Case{0, false, false}, Case{5, false, true}, Case{0, true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.diamonds << " diamonds, reward " << c.reward);
    Launch();
    On(State::Playing);
    // Set before the death, because the trigger is checked straight after the call with no frame
    // in between.
    game->diamondsThisGame = c.diamonds;
    gsm->OnPlayerDied(c.reward ? &prize : nullptr, false);
    EXPECT_TRUE(Fired(c.reward ? G::GoToGameOverRewarded : G::GoToGameOver));
    EXPECT_EQ(Fired(G::ShowNoThanks), c.noThanks);
  }
}

TEST_F(StateMachineTest, BackFromGameOverMovesOnceAndPushesTheChestBack) {
  Launch();
  On(State::GameOver);
  // A known starting value. The clock stands still here, so the chest time must end exactly
  // ChestTimePushback seconds after now.
  game->canShowChestAfter = now;
  gsm->OnBackButtonPressed();
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_EQ(AcceptedTransitions(), 1) << "the reset's own return takes the latch";
  EXPECT_TRUE(Fired(G::ReturnToMainMenu));
  EXPECT_DOUBLE_EQ(game->canShowChestAfter.SecondsSince(now), G::ChestTimePushback);
}

TEST_F(StateMachineTest, BackFromPlayingReturnsToMainAndPushesTheChestBack) {
  Launch();
  On(State::Playing);
  // The fixture's now is a copy and does not move with the clock. The expected 10 +
  // ChestTimePushback therefore shows that the push counts from the moment of the press, not from
  // the launch.
  Clock::Advance(10);
  gsm->OnBackButtonPressed();
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_DOUBLE_EQ(game->canShowChestAfter.SecondsSince(now), 10 + G::ChestTimePushback);
  // On() cleared the TutorialReset left by the launch, so this one comes from the way back.
  EXPECT_TRUE(Fired(G::TutorialReset)) << "entering Main restarts the tutorial";
}

TEST_F(StateMachineTest, TheLivesCounterShakesWhenALifeWasLostSinceTheMenuShowedThem) {
  struct Case {
    int seen, now;
    bool shake;
  };
  // Fewer lives than seen shakes the counter, as with 3 then 2. Zero seen is special: 2 now still
  // counts as a loss, while 3 now or 0 now does not, so a plain comparison of the two numbers
  // would miss the {0, 2} case.
  const Case cases[] = {{3, 2, true}, {2, 2, false}, {2, 1, true},  {1, 0, true},
                        {0, 2, true}, {0, 3, false}, {0, 0, false}, {2, 3, false}};
  Launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "seen " << c.seen << ", now " << c.now);
    settings->SetMissionLives(c.seen);
    On(State::GameOver);
    gsm->OnReturnToMissionsMenu();  // the menu shows `seen` lives
    ASSERT_EQ(gsm->UiState(), State::DailyMissions);
    // A new missions screen per case, so a shake requested by an earlier case cannot leak in. The
    // number of lives seen has to survive this swap, so it cannot be kept in the screen component.
    auto& fresh = scene->CreateObject("FreshMissions").AddComponent<DailyMissionsUI>();
    gsm->missionsUI = &fresh;
    settings->SetMissionLives(c.now);
    // The first return left the machine on DailyMissions with the latch closed; the second is
    // accepted only from GameOver with it open.
    On(State::GameOver);
    gsm->OnReturnToMissionsMenu();
    EXPECT_EQ(fresh.shakeRequested(), c.shake);
  }
}

TEST_F(StateMachineTest, StartUpWithoutConsentStandsOnTheConsentScreen) {
  Launch(/*consent=*/false);
  EXPECT_EQ(gsm->UiState(), State::GDPR);
  EXPECT_FALSE(anim->GetBool(G::GdprAccepted));
  EXPECT_TRUE(gsm->uiInteractionEnabled()) << "showing the consent screen takes no latch";

  gsm->HideGdpr();  // refused while consent is missing
  EXPECT_EQ(gsm->UiState(), State::GDPR);
  EXPECT_TRUE(FiredLatched().empty());

  // Consent has to be stored before HideGdpr, which was refused a moment ago from the same screen
  // for lack of it.
  settings->SetGdprAccept(true);
  gsm->ShowGdpr();  // refused once consent is given
  gsm->HideGdpr();
  EXPECT_TRUE(anim->GetBool(G::GdprAccepted));
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_TRUE(Fired(G::ReturnToMainMenu));
}

TEST_F(StateMachineTest, StartUpWithConsentStandsOnMain) {
  Launch(/*consent=*/true);
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_TRUE(anim->GetBool(G::GdprAccepted));
  // The triggers are not cleared after Launch, so this is the reset fired by the start-up itself.
  EXPECT_TRUE(Fired(G::TutorialReset));
}

TEST_F(StateMachineTest, ADeathDuringTheStartTransitionReachesItsPanelWhenTheLatchReopens) {
  Launch();
  ASSERT_TRUE(gsm->OnPlayGame());
  // Removes PlayGame so that the empty list below speaks for the death alone.
  ClearTriggers();
  game->diamondsThisGame = 2;
  // The start transition still holds the latch. The death is neither carried out nor dropped: the
  // state stays Playing and no trigger fires until EnableUIInteraction lets it through,
  // ShowNoThanks for the 2 diamonds included.
  gsm->OnPlayerDied(nullptr, false);
  EXPECT_EQ(gsm->UiState(), State::Playing);
  EXPECT_TRUE(FiredLatched().empty());
  gsm->EnableUIInteraction();  // the start transition has played
  EXPECT_EQ(gsm->UiState(), State::GameOver);
  EXPECT_TRUE(Fired(G::GoToGameOver));
  EXPECT_TRUE(Fired(G::ShowNoThanks));
}

TEST_F(StateMachineTest, TheRopeSetsTheTutorialBoolWithoutTheLatch) {
  Launch();
  On(State::Playing);
  // The machine is now on GameOver with the latch closed, yet the rope's bool must still follow
  // both changes.
  gsm->OnPlayerDied(nullptr, false);  // closes the latch
  gsm->SetTutorialRopeEngaged(true);
  EXPECT_TRUE(anim->GetBool(G::TutorialLetGo));
  gsm->SetTutorialRopeEngaged(false);
  EXPECT_FALSE(anim->GetBool(G::TutorialLetGo));
}

}  // namespace
}  // namespace qm
