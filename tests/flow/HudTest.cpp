// The HUD and game-over texts, the chest countdown, the unlock bar and the
// tutorial hint, on real labels.

#include <fstream>
#include <sstream>

#include "FlowFixture.h"
#include "SharedStateSupport.h"
#include "game/GameTexts.h"
#include "game/flow/Tutorial.h"
#include "game/flow/UiController.h"
#include "game/level/BestScoreMarker.h"
#include "game/services/UiSounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/DataFile.h"
#include "platform/core/Input.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace qm {
namespace {

// Checks the static text helpers without a scene. They cut fractions instead of rounding, so
// 123.99 metres reads 123m and 4.5 seconds reads 00:00:04.
TEST(HudTexts, NumbersAreWrittenAsThePlayerReadsThem) {
  const GameTexts texts = GameTexts::Load();
  EXPECT_EQ(UiController::MetresText(123.99f), "123m");
  EXPECT_EQ(UiController::MetresText(0.0f), "0m");
  EXPECT_EQ(UiController::DiamondsText(0), "0");
  EXPECT_EQ(UiController::DiamondsText(5), "+5");
  EXPECT_EQ(UiController::BestText(texts, 152.0f), "BEST: 152");
  EXPECT_EQ(UiController::BestText(texts, 0.0f), "BEST: 0");
  // Whole metres as plain digits, never a separator, an exponent or a minus.
  EXPECT_EQ(UiController::BestText(texts, 100000.0f), "BEST: 100000");
  EXPECT_EQ(UiController::BestText(texts, 152.9f), "BEST: 152");
  EXPECT_EQ(UiController::MetresText(1234567.0f), "1234567m");
  // A negative distance is written as zero.
  EXPECT_EQ(UiController::MetresText(-1.0f), "0m");
  EXPECT_EQ(UiController::WholeText(999), "999");
  EXPECT_EQ(UiController::WholeText(1001), "1001") << "no thousands separators";
  // Five above the largest 32-bit signed value, so the number has to stay 64 bits wide on its way
  // to the text.
  EXPECT_EQ(UiController::WholeText(2147483647LL + 5), "2147483652");
  struct Pc {
    float value;
    const char* text;
  };
  // 0.999 must stay at 99%, so rounding up is wrong, but bare truncation is risky too: 0.29f is
  // stored slightly below 0.29, and cutting its product with 100 in double precision would give
  // 28.
  for (Pc c : {Pc{0.999f, "99%"}, Pc{1.0f, "100%"}, Pc{0.429f, "42%"}, Pc{0.29f, "29%"}, Pc{0.0f, "0%"}})
    EXPECT_EQ(UiController::PercentText(c.value), c.text) << c.value;
  const int64_t s = DateTime::TicksPerSecond;
  // 25 hours, 3 minutes and 4 seconds read 01:03:04, because the hours wrap at 24 and the day is
  // dropped.
  EXPECT_EQ(UiController::ChestCountdownText(texts, (25 * 3600 + 3 * 60 + 4) * s), "FREE CHEST IN 01:03:04");
  EXPECT_EQ(UiController::ChestCountdownText(texts, 4 * s + s / 2), "FREE CHEST IN 00:00:04");
  EXPECT_EQ(UiController::ChestCountdownText(texts, 0), "FREE CHEST IN 00:00:00");
}

// Adds a UiController with real labels to the flow scene. Tests that need more pieces create them
// after LaunchHud and call RunStarts again.
class HudTest : public FlowFixture {
 protected:
  Text& Label(const char* name) {
    SceneObject& o = scene->CreateObject(name);
    o.AddComponent<RectTransform>();
    return o.AddComponent<Text>();
  }
  // The HUD is built through beforeStart because it needs the game, settings and state machine
  // that Launch creates, yet must be wired before the starts run: the attempt label is already
  // written at start-up.
  void LaunchHud(bool consent = true) {
    beforeStart = [this] { BuildHud(); };
    Launch(consent);
  }
  void BuildHud() {
    ui = &scene->CreateObject("Hud").AddComponent<UiController>();
    ui->texts = &texts;
    ui->game = game;
    ui->settings = settings;
    ui->gameState = gsm;
    // The link goes both ways; the state machine needs the controller to refresh the attempt label
    // on the way back to Main.
    gsm->uiController = ui;
    ui->balanceText = &Label("Balance");
    ui->distanceText = &Label("Distance");
    ui->bestDistanceText = &Label("Best");
    ui->finalDistance = &Label("Final");
    // Fills the three run-end panels alike, with objects named D1, N1, X1 and C1 up to D3, N3, X3
    // and C3.
    for (int i = 0; i < 3; ++i) {
      UiController::RunEndPanel& p = ui->runEndPanels[static_cast<size_t>(i)];
      const std::string n = std::to_string(i + 1);
      p.diamonds = &Label(("D" + n).c_str());
      p.noDiamonds = &scene->CreateObject("N" + n);
      p.doubleDiamondsButton = &scene->CreateObject("X" + n);
      p.continueLabel = &Label(("C" + n).c_str());
    }
    ui->attemptCount = &Label("Attempt");
    ui->dailyCountdownTimer = &Label("Countdown");
    SceneObject& bar = scene->CreateObject("Bar");
    bar.AddComponent<RectTransform>();
    ui->fillProgress = &bar.AddComponent<Image>();
    ui->fillProgressText = &Label("BarText");
    ui->progressDisplay = &scene->CreateObject("ProgressDisplay");
  }
  // Null until LaunchHud has run; the scene owns the object.
  UiController* ui = nullptr;
  // The controller keeps a pointer to this member. TearDown destroys the scene before the
  // fixture's members go, so the pointer does not outlive it.
  GameTexts texts = GameTexts::Load();
};

TEST_F(HudTest, GameOverTextsFollowTheRunsDiamonds) {
  LaunchHud();
  // The stored balance, kept apart from the run's diamonds: with 5 collected the game-over screen
  // shows 45 and the title shows 40.
  settings->AdjustCoinBalance(40);
  ui->ShowScreen(UiController::UiScreen::GameOver);
  struct Case {
    int diamonds;
    const char* label;
    bool shown;
    const char* caption;
  };
  for (Case c : {Case{0, "0", false, "CONTINUE"}, Case{5, "+5", true, "NO THANKS"}}) {
    game->diamondsThisGame = c.diamonds;
    // The labels are read after a frame has run, so the controller has had its update with the new
    // count.
    Frames(1);
    for (const UiController::RunEndPanel& p : ui->runEndPanels) {
      // The text is written even with 0 diamonds, when the label itself is hidden and noDiamonds
      // shows in its place.
      EXPECT_EQ(p.diamonds->text, c.label);
      EXPECT_EQ(p.diamonds->gameObject().activeSelf(), c.shown);
      EXPECT_EQ(p.noDiamonds->activeSelf(), !c.shown);
      EXPECT_EQ(p.doubleDiamondsButton->activeSelf(), c.shown) << "the offer needs diamonds to double";
      EXPECT_EQ(p.continueLabel->text, c.caption);
    }
    EXPECT_EQ(ui->balanceText->text, std::to_string(40 + c.diamonds)) << "the run's diamonds count on screen";
  }
  ui->ShowScreen(UiController::UiScreen::Title);
  Frames(1);
  EXPECT_EQ(ui->balanceText->text, "40") << "the title shows the stored balance only";
}

TEST_F(HudTest, AfterBeatingTheRecordTheGameOverPanelShowsTheNewRecord) {
  LaunchHud();
  auto& marker = scene->CreateObject("Best").AddComponent<BestScoreMarker>();
  // The marker joined after Launch had run the starts, so they are run again before its values are
  // set.
  scene->RunStarts();
  marker.bestDistance = 100;
  marker.transform().SetLocalPosition({500, 0, 0});  // 100 m at 0.2 m a unit
  marker.OnPlayerReachDistance(560, 0, 0.2f);        // passed: 112 m
  ASSERT_TRUE(marker.IsBested());
  ui->best = &marker;
  ui->newBestBadge = &Label("NewBest");
  ui->ShowScreen(UiController::UiScreen::GameOver);
  Frames(1);
  EXPECT_EQ(ui->distanceText->text, "112m");
  EXPECT_EQ(ui->finalDistance->text, "112");
  // The best line already carries the new record of 112 although its object is hidden behind the
  // badge.
  EXPECT_EQ(ui->bestDistanceText->text, "BEST: 112");
  // The moment: the badge instead of the best line.
  EXPECT_TRUE(ui->newBestBadge->gameObject().activeSelf());
  EXPECT_FALSE(ui->bestDistanceText->gameObject().activeSelf());

  // A run short of the record shows the best line and no badge.
  marker.ResetIndicator(true);
  // 100 units at 0.2 make 20 m, well short of the record just set, so the badge must go and the
  // best line come back.
  marker.OnPlayerReachDistance(100, 0, 0.2f);  // 20 m
  ASSERT_FALSE(marker.IsBested());
  ui->ShowScreen(UiController::UiScreen::GameOver);
  Frames(1);
  EXPECT_FALSE(ui->newBestBadge->gameObject().activeSelf());
  EXPECT_TRUE(ui->bestDistanceText->gameObject().activeSelf());
}

// Without a record yet, a run must make a whole metre to be one: a tap that
// falls at once into the water is no NEW BEST!.
TEST_F(HudTest, AFirstRunOfNoWholeMetreIsNoRecord) {
  LaunchHud();
  auto& marker = scene->CreateObject("Best").AddComponent<BestScoreMarker>();
  scene->RunStarts();
  // No bestDistance is set in this test, so the marker starts the run with no record to beat.
  marker.ResetIndicator(true);
  ui->best = &marker;
  ui->newBestBadge = &Label("NewBest");
  marker.OnPlayerReachDistance(4.9f, 0, 0.2f);  // 0.98 m
  ui->ShowScreen(UiController::UiScreen::GameOver);
  Frames(1);
  EXPECT_FALSE(marker.IsBested());
  EXPECT_FALSE(ui->newBestBadge->gameObject().activeSelf());
  // 4.9 units gave 0.98 m and 5.1 give 1.02 m, so the two calls stand on either side of the first
  // whole metre.
  marker.OnPlayerReachDistance(5.1f, 0, 0.2f);  // 1 m
  EXPECT_TRUE(marker.IsBested()) << "the first metre is a record";
}

TEST_F(HudTest, InterfaceSoundsShareOneSourceAndRespectTheSoundSwitch) {
  LaunchHud();
  SceneObject& o = scene->CreateObject("UiSounds");
  auto& source = o.AddComponent<AudioSource>();
  auto& sounds = o.AddComponent<UiSounds>();
  sounds.game = game;
  sounds.audioSource = &source;
  sounds.buttonSfx = AudioClip::Get("button");
  sounds.purchaseOkSfx = AudioClip::Get("purchase_ok");
  sounds.purchaseErrorSfx = AudioClip::Get("purchase_error");
  ui->sounds = &sounds;
  scene->RunStarts();

  settings->SetAudioMuteSfx(true);
  // While muted the source still receives the error clip. The mute has to stop the playing, not
  // the choice of clip, so both are checked.
  ui->PlayButtonErrorSfx();
  EXPECT_EQ(source.clip, sounds.purchaseErrorSfx) << "the clip changes";
  EXPECT_FALSE(source.isPlaying()) << "but nothing plays while muted";
  settings->SetAudioMuteSfx(false);
  // The same source now takes the button clip, which shows that the sounds replace each other on
  // one source.
  ui->PlayButtonClickSfx();
  EXPECT_EQ(source.clip, sounds.buttonSfx);
  EXPECT_TRUE(source.isPlaying());
}

TEST_F(HudTest, TheUnlockBarShowsWholePercentsAndCanBeHidden) {
  LaunchHud();
  ui->SetUnlockProgress(0.999f, true);
  EXPECT_EQ(ui->fillProgressText->text, "99%");
  // The bar is filled with the exact 0.999 while the text is cut to whole percents.
  EXPECT_FLOAT_EQ(ui->fillProgress->fillAmount, 0.999f);
  EXPECT_TRUE(ui->progressDisplay->activeSelf());
  ui->SetUnlockProgress(1.0f, false);
  // Hiding the display does not stop the update: the text still moves to 100%.
  EXPECT_EQ(ui->fillProgressText->text, "100%");
  EXPECT_FALSE(ui->progressDisplay->activeSelf());
}

TEST_F(HudTest, TheChestCountdownTicksOnTheMainScreenOnly) {
  Stored(SavedSettings::Keys::GDPRAccept, 1);
  LaunchHud();
  settings->SetNextDailyUnlockDateTime(now.AddSeconds(25 * 3600 + 3 * 60 + 4));
  // 70 frames of 1/60 s are about 1.17 s. Frames do not move the clock, which is why the text
  // still shows the full 01:03:04 after them.
  Frames(70);  // past the next once-a-second refresh
  EXPECT_EQ(ui->dailyCountdownTimer->text, "FREE CHEST IN 01:03:04") << "whole days are not shown";
  gsm->SetUiState(State::Settings);
  // Ten seconds pass unseen on the settings screen; back on Main the text jumps from 01:03:04 to
  // 01:02:54.
  Clock::Advance(10);
  Frames(70);
  EXPECT_EQ(ui->dailyCountdownTimer->text, "FREE CHEST IN 01:03:04") << "kept while another screen shows";
  gsm->SetUiState(State::Main);
  Frames(70);
  EXPECT_EQ(ui->dailyCountdownTimer->text, "FREE CHEST IN 01:02:54");
  // 26 hours are more than the time left, and the countdown stops at zero instead of turning
  // negative.
  Clock::Advance(26 * 3600);
  Frames(70);
  EXPECT_EQ(ui->dailyCountdownTimer->text, "FREE CHEST IN 00:00:00") << "overdue";
}

TEST_F(HudTest, TheAttemptLabelCountsTheNextRun) {
  // Twelve finished attempts make the next one number 13. The value must be stored before the
  // launch because the label is written at start-up.
  Stored(SavedSettings::Keys::AttemptCount, 12);
  LaunchHud(/*consent=*/false);
  EXPECT_EQ(gsm->UiState(), State::GDPR);
  EXPECT_EQ(ui->attemptCount->text, "ATTEMPT #13") << "set at start-up, also without consent";
  settings->IncAttempts();
  // OnRestart is accepted from GameOver alone, so the screen is set directly instead of playing a
  // run.
  gsm->SetUiState(State::GameOver);
  gsm->OnRestart();
  EXPECT_EQ(ui->attemptCount->text, "ATTEMPT #14") << "and again on the way back from a run";
}

TEST_F(HudTest, TheHintChangesHalfASecondAfterTheFirstHoldOfARun) {
  LaunchHud();
  SceneObject& o = scene->CreateObject("Hint");
  auto& text = o.AddComponent<WorldText>();
  auto& tut = o.AddComponent<Tutorial>();
  tut.tutText = &text;
  tut.holdText = texts.holdToSwing;
  tut.releaseText = texts.releaseToDrop;
  // Puts the hint in its holding text before the starts run.
  tut.ResetTutorial(game);
  scene->RunStarts();
  EXPECT_EQ(text.text, "HOLD TO SWING");

  Input::SetScriptHeld(true);  // held on the title screen: no run yet
  Seconds(1.0);
  EXPECT_EQ(text.text, "HOLD TO SWING");
  Input::SetScriptHeld(false);

  // Starts a run. The hold on the title screen lasted a full second without effect, so the wait
  // begins only with a hold during play.
  game->OnIsPlaying();
  ASSERT_TRUE(game->IsPlaying());
  Input::SetScriptHeld(true);
  Seconds(0.4);
  EXPECT_EQ(text.text, "HOLD TO SWING");
  // 0.4 s and 0.2 s bracket the half second: 24 frames are too few, 36 are enough.
  Seconds(0.2);
  EXPECT_EQ(text.text, "RELEASE TO DROP");
  Input::SetScriptHeld(false);
  tut.ResetTutorial(game);
  EXPECT_EQ(text.text, "HOLD TO SWING");

  // Well past the half second, so a wait left over from before the reset would have shown by now.
  Seconds(1.0);
  EXPECT_EQ(text.text, "HOLD TO SWING") << "the waits of the hold before the reset do not fire over it";

  // Waits still running when the hint is hidden end with it.
  tut.ResetTutorial(game);
  Input::SetScriptHeld(true);
  // Three held frames are enough to start a wait and far too few to finish it.
  Frames(3);
  Input::SetScriptHeld(false);
  o.SetActive(false);
  Seconds(1.0);
  o.SetActive(true);
  // Frames after showing the hint again, so a wait that had merely been paused or fell due while
  // hidden could still reveal itself.
  Frames(2);
  EXPECT_EQ(text.text, "HOLD TO SWING");
}

// The texts are data: a translation that breaks a rule stops with the file,
// the key and the rule.
TEST(GameTextsFile, ATextThatBreaksARuleStopsWithItsPlace) {
  test::TempFolder folder("qm-texts");
  // Starts from the shipped texts, so each case breaks one rule in an otherwise valid file.
  std::ifstream in(std::string(QM_ASSETS_DIR) + "/texts.json");
  std::stringstream shipped;
  shipped << in.rdbuf();
  // The shipped fragment, its replacement and a part of the expected message. The last case adds a
  // key instead of spoiling a text, and the message must name that key.
  struct Case {
    std::string from, to, says;
  } cases[] = {
      {"\"ATTEMPT #{}\"", "\"ATTEMPT\"", "must hold \"{}\" once"},
      {"\"DROWNED\"", "\"DROWNED {}\"", "leave out \"{}\""},
      {"\"HARD\"", "\"\"", "1 to 120 characters"},
      {"\"unlock\": \"UNLOCK {}\"", "\"unlock\": \"UNLOCK {}\", \"extra\": \"?\"", "extra"},
  };
  // The assets path is shared by the whole process, so it is kept here and put back after the
  // cases.
  const std::string shippedAssets = Application::assetsPath();
  Application::SetAssetsPath(folder.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = shipped.str();
    const size_t at = text.find(c.from);
    // If a shipped text changes and the fragment is gone, the test stops here instead of loading
    // an unbroken file.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before Load opens it.
    std::ofstream(folder.path() + "/texts.json") << text;
    try {
      GameTexts::Load("texts.json");
      // Reached only when Load did not throw, meaning the broken text was taken.
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("texts.json"), std::string::npos) << e.what();
    }
  }
  Application::SetAssetsPath(shippedAssets);
  EXPECT_EQ(GameTexts::Fill("REACH {} METERS", "500"), "REACH 500 METERS");
}

}  // namespace
}  // namespace qm
