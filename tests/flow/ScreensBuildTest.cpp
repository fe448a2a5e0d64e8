// The screens built from the shipped layout data, in process: every panel and
// binding is found, taps and the back key move the flow; broken layout data
// stops with the file, the place and what is wrong.

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "FlowFixture.h"
#include "app/scenes/Screens.h"
#include "game/flow/UiController.h"
#include "game/level/Level.h"
#include "game/player/TouchCatcher.h"
#include "game/services/SettingsUi.h"
#include "platform/core/DataFile.h"
#include "platform/core/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/ExternalLink.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace qm {
namespace {

// Builds the real screens around a settings and a game object, with no level unless a test adds
// one. A test that wants other layout data calls UseLayout before BuildAll, since the layout is
// read while the screens are built.
class ScreensBuildTest : public FlowFixture {
 protected:
  // The assets path is shared by the whole process, so a test that pointed it at a scratch folder
  // must not leave it there for the next.
  void TearDown() override {
    Application::SetAssetsPath(QM_ASSETS_DIR);
    FlowFixture::TearDown();
  }
  ScreenParts BuildAll(bool consent = true) {
    // Stored before the scene exists, so the flow starts on the main screen; without it the flow
    // starts in State::GDPR.
    if (consent) Stored(SavedSettings::Keys::GDPRAccept, 1);
    scene = std::make_unique<Scene>();
    scene->BeginLoad();
    settings = &scene->CreateObject("SavedSettings").AddComponent<SavedSettings>();
    settings->services = services.get();
    settings->shopInventory = &inv;
    game = &scene->CreateObject("GameController").AddComponent<GameController>();
    game->settings = settings;
    ScreenLinks links;
    links.game = game;
    links.settings = settings;
    // Throws DataError on broken layout data. EndLoad is then not reached and gsm is not set to
    // the new scene's flow, so a test that catches the error must not use gsm.
    ScreenParts parts = BuildScreens(*scene, links);
    RenderSystem::Ensure(*scene).drawEveryFrame = false;  // nothing here looks at the picture
    scene->EndLoad();
    gsm = parts.gameState;
    return parts;
  }
  // Presses a button by its name and reports the reason when it cannot. The result is returned as
  // well, because a failed EXPECT in here does not stop the test; callers wrap the call in
  // ASSERT_TRUE.
  bool Tap(const char* name) {
    std::string why;
    bool ok = UiSystem::Find(*scene)->TapButton(name, why);
    EXPECT_TRUE(ok) << why;
    return ok;
  }
  // A copy of the layout with one edit, read from a scratch assets folder.
  void UseLayout(const std::function<void(std::string&)>& edit) {
    // Starts from the shipped file each time, not from the scratch copy, so the edits of
    // successive cases do not add up.
    std::ifstream in(std::string(QM_ASSETS_DIR) + "/ui/screens.json");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    edit(text);
    std::filesystem::create_directories(dir + "/assets/ui");
    std::ofstream(dir + "/assets/ui/screens.json") << text;
    // The texts as shipped: only the layout is broken.
    std::filesystem::copy_file(std::string(QM_ASSETS_DIR) + "/texts.json", dir + "/assets/texts.json",
                               std::filesystem::copy_options::overwrite_existing);
    Application::SetAssetsPath(dir + "/assets");
  }
};

TEST_F(ScreensBuildTest, TheShippedLayoutWiresTheGameAndTheFlowAnswersTapsAndEscape) {
  ScreenParts parts = BuildAll();
  EXPECT_EQ(game->gameState, parts.gameState);
  EXPECT_EQ(game->ui, parts.ui);
  EXPECT_NE(game->claim2XButtonAnimatorMain, nullptr);
  EXPECT_NE(parts.touchCatcher, nullptr);
  Seconds(0.5);
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_EQ(parts.ui->attemptCount->text, "ATTEMPT #1");

  ASSERT_TRUE(Tap("SettingsButton"));
  Seconds(0.5);
  EXPECT_EQ(gsm->UiState(), State::Settings);
  // The key is pressed for one frame run by hand, and a new input frame is begun before Seconds
  // runs on.
  Input::PressKey(27);  // Escape
  scene->Frame(kFrame);
  Input::BeginFrame();
  Seconds(0.5);
  EXPECT_EQ(gsm->UiState(), State::Main);

  ASSERT_TRUE(Tap("ShopButton"));
  Seconds(0.7);
  ASSERT_TRUE(Tap("BackButton"));
  Seconds(0.7);
  EXPECT_EQ(gsm->UiState(), State::Main);
}

// The switch alone stores the consent and frees the button; the button then leads to the main
// screen, not into a run.
TEST_F(ScreensBuildTest, FirstLaunchTheConsentSwitchEnablesPlay) {
  BuildAll(/*consent=*/false);
  Seconds(0.5);
  EXPECT_EQ(gsm->UiState(), State::GDPR);
  // Kept and asked again after the switch, so the change is seen on the very button that was
  // disabled.
  Button* play = UiSystem::Find(*scene)->FindButton("PlayButton");
  ASSERT_NE(play, nullptr);
  EXPECT_FALSE(play->IsInteractable());
  ASSERT_TRUE(Tap("AcceptToggle"));
  Seconds(0.5);
  EXPECT_TRUE(settings->GdprAccept());
  EXPECT_TRUE(play->IsInteractable());
  ASSERT_TRUE(Tap("PlayButton"));
  Seconds(0.5);
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_EQ(UiSystem::Find(*scene)->FindButton("PlayButton"), nullptr) << "the consent screen is gone";
}

TEST_F(ScreensBuildTest, BrokenLayoutDataStopsWithTheFileThePlaceAndTheRule) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> edit;
    const char* expected;
  };
  // The texts are captured by copy because the returned function outlives the arguments. A failed
  // ASSERT leaves only that function: the case then goes on with the layout unedited and is
  // reported as built anyway too.
  auto replaceOnce = [](std::string from, std::string to) {
    return [from, to](std::string& t) {
      auto at = t.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      t.replace(at, from.size(), to);
    };
  };
  const Case cases[] = {
      {"a button the screens need is missing", replaceOnce("\"name\": \"ShopButton\"", "\"name\": \"StoreButton\""),
       "must hold an element named 'ShopButton'"},
      {"a colour names no palette entry", replaceOnce("\"colour\": \"@accent\"", "\"colour\": \"@golden\""),
       "names no colour of the palette: 'golden'"},
      {"a sprite that is not painted", replaceOnce("\"icon\": \"gear\"", "\"icon\": \"cog\""),
       "names no painted sprite: 'cog'"},
      {"an unknown kind of element", replaceOnce("\"type\": \"toggle\"", "\"type\": \"slider\""),
       "must be one of group, image, text, button, toggle, bar"},
      {"not JSON at all", replaceOnce("{", "{{"), "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseLayout(c.edit);
    try {
      BuildAll();
      ADD_FAILURE() << "built anyway";
    } catch (const DataError& e) {
      // The file is named as the game knows it, not by the scratch folder it was read from.
      EXPECT_EQ(e.file, "assets/ui/screens.json");
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    // Drops the half-built scene before the next case writes its layout.
    scene.reset();
  }
}

// Holds are kept per pointer, not in one flag: the mouse is 0 and the key -1. Down 0, down -1, up
// -1 still leaves 0 held, and only up 0 lets go.
TEST_F(ScreensBuildTest, TheRopeIsHeldWhileAnyInputIsHeld) {
  ScreenParts parts = BuildAll();
  Seconds(0.5);
  UiSystem* ui = UiSystem::Find(*scene);
  const Vector2 open{Screen::width() * 0.5f, Screen::height() * 0.55f};  // the play area, no widget
  // Makes sure the point belongs to the touch catcher; over a widget, the presses below would
  // prove nothing about the rope.
  ASSERT_EQ(ui->PressTargetAt(open), &parts.touchCatcher->gameObject());
  ui->Route({PointerEvent::Type::Down, PointerEvent::Source::Mouse, open, 0});
  ui->Route({PointerEvent::Type::Down, PointerEvent::Source::Key, open, -1});
  ui->Route({PointerEvent::Type::Up, PointerEvent::Source::Key, open, -1});
  EXPECT_TRUE(parts.touchCatcher->MouseDown()) << "a space-bar tap does not let go of the held mouse";
  ui->Route({PointerEvent::Type::Up, PointerEvent::Source::Mouse, open, 0});
  EXPECT_FALSE(parts.touchCatcher->MouseDown());
}

// The picture is taken without the screens by leaving out their drawing, not by deactivating the
// canvas object, which would stop the routines running on it.
TEST_F(ScreensBuildTest, AScreenshotHidesTheScreensWithoutStoppingThem) {
  ScreenParts parts = BuildAll();
  Seconds(0.5);
  Input::PressKey(Keys::F12);
  scene->Frame(kFrame);
  Input::BeginFrame();
  SceneObject& canvas = parts.ui->gameObject();
  EXPECT_TRUE(canvas.activeInHierarchy()) << "routines on the screens go on";
  Seconds(0.2);
  EXPECT_TRUE(canvas.GetComponent<Canvas>()->enabled()) << "drawn again after the picture";
  // The chest countdown still ticks once a second.
  parts.ui->dailyCountdownTimer->SetText("");
  // A little over one tick of the countdown, so the emptied text must have been written again by
  // then.
  Seconds(1.1);
  EXPECT_NE(parts.ui->dailyCountdownTimer->text, "");
}

TEST_F(ScreensBuildTest, ALinkNoBrowserOpensIsSaidOnTheSettingsScreen) {
  BuildAll();
  Seconds(0.5);
  ASSERT_TRUE(Tap("SettingsButton"));
  Seconds(0.6);
  const bool headless = Application::headless();
  // The test wants the opener program really run, so the headless setting is lifted and put back
  // afterwards.
  Application::SetHeadless(false);
  ExternalLink::SetOpenerProgram("false");  // runs, and fails as xdg-open does without a browser
  ASSERT_TRUE(Tap("CommunityButton"));
  SceneObject* message = nullptr;
  scene->ForEachObject([&](SceneObject& o) {
    if (o.name == "LinkMessage") message = &o;
  });
  ASSERT_NE(message, nullptr);
  // The opener is a process of its own and ends in real time, which scene frames alone do not let
  // pass. Each round therefore sleeps 10 ms and then runs a frame, for about a second at most.
  for (int i = 0; i < 100 && !message->activeSelf(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    scene->Frame(kFrame);
  }
  ExternalLink::SetOpenerProgram("xdg-open");
  Application::SetHeadless(headless);
  EXPECT_TRUE(message->activeSelf());
  EXPECT_EQ(message->GetComponent<Text>()->text, "NO BROWSER COULD OPEN THE LINK");
  Seconds(5);
  EXPECT_FALSE(message->activeSelf()) << "the message goes after a few seconds";
}

TEST_F(ScreensBuildTest, NoThanksOnTheMissionBundleTurnsItDownAndReturnsToTheMenu) {
  BuildAll();
  // Handed to the flow by pointer, so both live in the test's own scope, beyond the last step.
  Costume prize;
  prize.Uid = "c.prize";
  Backpack pack;
  pack.Uid = "b.prize";
  Seconds(0.5);
  // Each step needs the state the one before leads to, so a second of frames runs after each for
  // the flow to arrive.
  for (auto step : std::vector<std::function<void()>>{[&] { gsm->GoToDailyMissions(); },
                                                      [&] { gsm->StartDailyMission(); }, [&] { gsm->OnPlayGame(); },
                                                      [&] { gsm->OnMissionCompleted(true, &prize, &pack); }}) {
    step();
    Seconds(1.0);
  }
  ASSERT_EQ(gsm->UiState(), State::GameOver);
  // Read before the diamonds are set, so the 7 must show up as exactly 7 more once the bundle is
  // turned down. Any coins given with the bundle would break the sum.
  const int balance = settings->CoinBalance();
  game->diamondsThisGame = 7;  // picked up on the way to the finish line
  ASSERT_TRUE(Tap("LoseItButton"));
  Seconds(1.0);
  EXPECT_EQ(gsm->UiState(), State::DailyMissions) << "the menu, with the flow there too";
  EXPECT_EQ(settings->CoinBalance(), balance + 7) << "the run's own diamonds, nothing of the bundle";
  EXPECT_FALSE(settings->IsUnlockedAsset("c.prize"));
  EXPECT_FALSE(settings->IsUnlockedAsset("b.prize"));
  // And the menu answers: back goes to the main screen.
  ASSERT_TRUE(Tap("BackButton"));
  Seconds(1.0);
  EXPECT_EQ(gsm->UiState(), State::Main);
}

// Back in a mission run spends the life, as a death would: the missions menu
// comes back saying so, not the main screen.
TEST_F(ScreensBuildTest, BackInAMissionRunReturnsToTheMenuSayingALifeWasSpent) {
  ScreenParts parts = BuildAll();
  // BuildAll makes no levels, so the run gets two bare ones: the main game's and an easy mission
  // of length 150.
  Level& main = scene->CreateObject("Main").AddComponent<Level>();
  Level& easy = scene->CreateObject("Easy").AddComponent<Level>();
  easy.levelMode = LevelMode::EasyMission;
  easy.levelLength = 150;
  game->defsMainGame = &main;
  game->defsMissionEasy = &easy;
  Seconds(0.5);
  ASSERT_TRUE(Tap("MissionsButton"));
  Seconds(1.0);
  // The menu's usual line, kept to check at the end that the message about the life is shown once
  // and then gives way to it.
  const std::string footer = parts.missions->modeInstructions->text;
  ASSERT_TRUE(Tap("EasyMissionButton"));
  Seconds(1.0);
  game->OnIsPlaying();
  Seconds(1.0);
  ASSERT_EQ(gsm->UiState(), State::Playing);
  // Read when the run is already going, so the one life missing afterwards was taken by going back
  // and not by the start.
  const int lives = settings->MissionLives();
  gsm->OnBackButtonPressed();
  Seconds(1.0);
  EXPECT_EQ(gsm->UiState(), State::DailyMissions);
  EXPECT_FALSE(game->IsPlaying());
  EXPECT_EQ(settings->MissionLives(), lives - 1);
  EXPECT_EQ(parts.missions->modeInstructions->text, "MISSION LEFT:\nONE LIFE SPENT");
  EXPECT_EQ(parts.missions->livesText->text, "LIVES x" + std::to_string(lives - 1));
  // The menu answers as ever, and says what it always says when next shown.
  ASSERT_TRUE(Tap("BackButton"));
  Seconds(1.0);
  EXPECT_EQ(gsm->UiState(), State::Main);
  ASSERT_TRUE(Tap("MissionsButton"));
  Seconds(1.0);
  EXPECT_EQ(parts.missions->modeInstructions->text, footer);
}

// Back on the main screen after a run left with back: the attempt just
// counted and the chest's countdown of this moment, not of the run's start.
TEST_F(ScreensBuildTest, TheMainScreenShowsTodaysFiguresWhenEntered) {
  ScreenParts parts = BuildAll();
  Seconds(0.5);
  ASSERT_EQ(parts.ui->attemptCount->text, "ATTEMPT #1");
  const std::string before = parts.ui->dailyCountdownTimer->text;
  ASSERT_TRUE(gsm->OnPlayGame());
  settings->IncAttempts();  // as the run's start counts it
  Seconds(1.0);
  // 125 s is 2 min 5 s, so a countdown written afresh cannot read the same as before.
  Clock::Advance(125);  // the countdown is not written during the run
  // No frame runs between this and the checks: the texts have to be written by entering the screen
  // itself, not by the countdown's next tick.
  gsm->OnBackButtonPressed();
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_EQ(parts.ui->attemptCount->text, "ATTEMPT #2");
  EXPECT_NE(parts.ui->dailyCountdownTimer->text, before) << "written as the screen is entered";
}

}  // namespace
}  // namespace qm
