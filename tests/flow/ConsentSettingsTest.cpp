// The animated switch, the consent screen and the settings screen, on real
// widgets and a real preference file.

#include "FlowFixture.h"
#include "game/services/GdprUi.h"
#include "game/services/SettingsUi.h"
#include "game/services/ToggleController.h"
#include "platform/services/ExternalLink.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace qm {
namespace {

// Switches, the consent screen and the settings screen are built by hand on a launched game, then
// worked by calling their handlers and running frames. MakeSwitch wires a switch and records its
// state in the raised list each time its callback fires. A screen's own handler is added to the
// same callback list, so a finished switch reaches the saved settings through it. Panels that must
// read their state on opening are wired while inactive and activated afterwards.
class SwitchTest : public FlowFixture {
 protected:
  // A 200-wide track with an 80-wide handle inset by 10: on at +50, off at -50.
  ToggleController& MakeSwitch(const char* name, bool on) {
    // Built as the scene builder does: creation-time work after the wiring.
    scene->BeginLoad();
    SceneObject& track = scene->CreateObject(name);
    auto& rt = track.AddComponent<RectTransform>();
    rt.sizeDelta = {200, 100};
    SceneObject& off = scene->CreateObject(std::string(name) + "Off", &track.transform());
    off.AddComponent<RectTransform>();
    auto& offImg = off.AddComponent<Image>();
    SceneObject& handle = scene->CreateObject(std::string(name) + "Handle", &track.transform());
    auto& hrt = handle.AddComponent<RectTransform>();
    hrt.sizeDelta = {80, 80};
    auto& t = track.AddComponent<ToggleController>();
    t.toggle = &rt;
    t.handleTransform = &hrt;
    t.toggleBgImageOff = &offImg;
    // The travel follows from the sizes: half the track, 100, less half the handle, 40, less this
    // inset, 10, leaves 50 to either side.
    t.handleOffset = 10;
    t.speed = 4;
    // Set before the load ends, so the handle stands on the right side from the start: a switch
    // made off is at -50 before any frame has run.
    t.isOn = on;
    // Stores the state at the moment of the call, so the list shows how often the switch raised
    // and with what value.
    t.toggleCallback.push_back([this, &t] { raised.push_back(t.isOn); });
    scene->EndLoad();
    scene->RunStarts();
    return t;
  }
  float HandleX(ToggleController& t) { return t.handleTransform->anchoredPosition.x; }
  std::vector<bool> raised;
};

TEST_F(SwitchTest, ASwitchAtSpeedFourCrossesInAQuarterSecondAndRaisesOnceAtTheEnd) {
  Launch();
  ToggleController& t = MakeSwitch("Switch", false);
  EXPECT_FLOAT_EQ(HandleX(t), -50);
  EXPECT_TRUE(t.toggleBgImageOff->gameObject().activeSelf());

  t.Switching();
  Frames(7);  // ~0.12 s: half way
  // At an even pace, 7/60 s at speed 4 covers 0.47 of the 100 units, which puts the handle near
  // -3.
  EXPECT_NEAR(HandleX(t), 0, 10);
  EXPECT_TRUE(raised.empty());
  int frames = 7;
  // The cap makes a switch that never arrives fail the test instead of hanging it.
  while (t.switching() && frames < 60) {
    Frames(1);
    ++frames;
  }
  // The tolerance admits 14 to 16 frames; a quarter second is 15.
  EXPECT_NEAR(frames / 60.0, 0.25, 0.03);
  EXPECT_EQ(raised, std::vector<bool>{true});
  EXPECT_TRUE(t.isOn);
  EXPECT_FLOAT_EQ(HandleX(t), 50);
  EXPECT_FALSE(t.toggleBgImageOff->gameObject().activeSelf());
  // Half a second more would show a callback that fires again after arrival.
  Frames(30);
  EXPECT_EQ(raised.size(), 1u);
}

TEST_F(SwitchTest, APressWhileTheHandleMovesChangesNothing) {
  Launch();
  ToggleController& t = MakeSwitch("Switch", false);
  t.Switching();
  Frames(3);  // 50 ms later, still on its way
  t.Switching();
  Frames(60);
  EXPECT_EQ(raised, (std::vector<bool>{true})) << "two taps 0.05 s apart, one switch";
  EXPECT_TRUE(t.isOn);
  EXPECT_FLOAT_EQ(HandleX(t), 50);
  EXPECT_FALSE(t.switching());
  // Once it has arrived, the next press switches back.
  t.Switching();
  Frames(60);
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
}

TEST_F(SwitchTest, SetStatusMovesAtOnceAndRaisesNothing) {
  Launch();
  ToggleController& t = MakeSwitch("Switch", true);
  // The checks that follow come before any frame, so the handle must have jumped and not slid.
  t.SetStatus(false);
  EXPECT_FALSE(t.isOn);
  EXPECT_FLOAT_EQ(HandleX(t), -50);
  EXPECT_TRUE(t.toggleBgImageOff->gameObject().activeSelf());
  Frames(30);
  EXPECT_TRUE(raised.empty());
}

TEST_F(SwitchTest, TheTwentiethConsentSwitchErasesEverythingAndQuits) {
  Launch(/*consent=*/false);
  // A balance worth losing: it must survive nineteen switches, and its key must be gone after the
  // twentieth.
  settings->AdjustCoinBalance(321);
  SceneObject& panel = scene->CreateObject("Consent");
  // Kept inactive while the fields and the callback are wired, so the consent screen first comes
  // alive complete.
  panel.SetActive(false);
  ToggleController& accept = MakeSwitch("AcceptToggle", false);
  accept.gameObject().transform().SetParent(&panel.transform());
  auto& gdpr = panel.AddComponent<GdprUi>();
  gdpr.settings = settings;
  gdpr.services = services.get();
  gdpr.acceptToggle = &accept;
  gdpr.gameState = gsm;
  accept.toggleCallback.push_back([&gdpr] { gdpr.OnToggleAccept(); });
  panel.SetActive(true);
  scene->RunStarts();

  // Waits for the handle to arrive, because the callback fires only then and a press during the
  // move would be ignored.
  auto flip = [&] {
    accept.Switching();
    while (accept.switching()) Frames(1);
  };
  for (int i = 1; i <= 19; ++i) {
    flip();
    // Starting from off, odd switches give consent and even ones take it back, so the nineteenth
    // leaves it given and the twentieth withdraws it.
    EXPECT_EQ(settings->GdprAccept(), i % 2 == 1) << "switch " << i;
  }
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_EQ(settings->CoinBalance(), 321);
  // More than one key must be stored here, or finding a single key after the erasure would prove
  // nothing.
  EXPECT_GT(services->prefs().size(), 1u);

  flip();  // the 20th: back off, and everything goes
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_FALSE(settings->GdprAccept());
  // The consent key is the one entry left, and it reads as not accepted.
  EXPECT_EQ(services->prefs().Keys(), std::vector<std::string>{SavedSettings::Keys::GDPRAccept});
}

TEST_F(SwitchTest, ThePlayButtonLeavesTheConsentScreenOnlyWithConsent) {
  Launch(/*consent=*/false);
  auto& gdpr = scene->CreateObject("Consent").AddComponent<GdprUi>();
  gdpr.settings = settings;
  gdpr.gameState = gsm;
  gdpr.anim = anim;  // any controller with the bool
  // The borrowed controller needs this parameter before the click handler and the last check use
  // it.
  anim->AddBool("PlayEnabled");
  gdpr.OnPlayClicked();
  EXPECT_EQ(gsm->UiState(), State::GDPR);
  // Consent is set directly in the settings, so the second click differs from the first in nothing
  // else.
  settings->SetGdprAccept(true);
  gdpr.OnPlayClicked();
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_FALSE(anim->GetBool(GdprUi::PlayEnabled));
}

TEST_F(SwitchTest, OpeningTheSettingsWritesNothingAndTheSwitchesDo) {
  // Stored before the launch, so the game starts with music already muted.
  Stored(SavedSettings::Keys::AudioMuteMusic, 1);
  Launch();
  // Both switches are made opposite to what is saved, so opening the panel has to move each of
  // them. The settings hold mutes while the switches show sound: muted music means off, and
  // effects with no mute stored mean on.
  ToggleController& sound = MakeSwitch("SoundToggle", false);
  ToggleController& music = MakeSwitch("MusicToggle", true);
  SceneObject& panel = scene->CreateObject("SettingsPanel");
  panel.SetActive(false);
  auto& s = panel.AddComponent<SettingsUi>();
  s.settings = settings;
  s.soundToggle = &sound;
  s.musicToggle = &music;
  sound.toggleCallback.push_back([&s] { s.OnToggleSound(); });
  music.toggleCallback.push_back([&s] { s.OnToggleMusic(); });
  // Comparing the keys catches an entry that opening the panel adds, even one holding only a
  // default.
  const auto keysBefore = services->prefs().Keys();
  panel.SetActive(true);
  scene->RunStarts();
  EXPECT_TRUE(sound.isOn);
  EXPECT_FALSE(music.isOn);
  EXPECT_EQ(services->prefs().Keys(), keysBefore);

  sound.Switching();
  while (sound.switching()) Frames(1);
  // The sound switch went from on to off, which is saved as a mute; the music switch below goes
  // the other way and clears its mute.
  EXPECT_TRUE(settings->AudioMuteSfx());
  music.Switching();
  while (music.switching()) Frames(1);
  EXPECT_FALSE(settings->AudioMuteMusic());

  s.OnWithdrawConsent();
  EXPECT_FALSE(settings->GdprAccept());
  EXPECT_EQ(gsm->UiState(), State::GDPR) << "the consent screen comes back";

  Application::SetHeadless(true);
  // Emptied first, so the list holds only what the two presses below add.
  ExternalLink::ClearOpened();
  s.OnSocialLinkPressed("https://quillmere.example/community");
  s.OnSocialLinkPressed("file:///etc/passwd");
  // The web address is listed and the file address is not, so the second press opened nothing.
  EXPECT_EQ(ExternalLink::opened(), std::vector<std::string>{"https://quillmere.example/community"});
}

}  // namespace
}  // namespace qm
