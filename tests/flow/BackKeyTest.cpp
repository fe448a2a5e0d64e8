// Escape and the catcher's relay on a real scene with the real ad network:
// what one press of back does on each kind of screen, in its order, and that
// no press reaches the game while an ad is up.

#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "game/flow/BackKey.h"
#include "game/flow/PointerRelay.h"
#include "game/player/TouchCatcher.h"
#include "game/services/AdManager.h"
#include "platform/core/Input.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/PointerEventData.h"

namespace qm {
namespace {

// A scene is built with the game's state manager, the back key, the pointer relay and a local ad
// network, and then driven by key presses and pointer events. Build wires the components in a hook
// that is set before Launch, and the tests use the pointers only after it. Escape plays one press
// of back through a frame, while Press hands a pointer event to the relay. The tests then read the
// screen state, the quit panel, the catcher and the requester's count.
struct Requester : IRewardAdCallback {
  // Both callbacks raise this one counter, so 1 means a single answer of either kind; a success
  // followed by a failure would make it 2.
  int outcomes = 0;
  void OnRewardSuccessful(InitiatorHandle, const std::string&) override { ++outcomes; }
  void OnRewardUnsuccessful(InitiatorHandle, const std::string&) override { ++outcomes; }
};

class BackKeyTest : public FlowFixture {
 protected:
  LocalAdNetwork network;
  AdManager* ads = nullptr;
  BackKey* back = nullptr;
  PointerRelay* relay = nullptr;
  TouchCatcher* catcher = nullptr;
  SceneObject* quit = nullptr;

  void Build(bool consent = true) {
    network.Configure({});
    // Only stored here: the pointers set inside stay null until the hook runs.
    beforeStart = [this] {
      ads = &scene->CreateObject("Ads").AddComponent<AdManager>();
      ads->settings = settings;
      ads->network = &network;
      SceneObject& o = scene->CreateObject("Keys");
      quit = &scene->CreateObject("QuitPanel");
      // The panel starts hidden, so a test that finds it active knows a press of back showed it.
      quit->SetActive(false);
      back = &o.AddComponent<BackKey>();
      back->gameState = gsm;
      back->ads = ads;
      back->quitPanel = quit;
      catcher = &o.AddComponent<TouchCatcher>();
      relay = &o.AddComponent<PointerRelay>();
      relay->catcher = catcher;
      relay->ads = ads;
    };
    Launch(consent, /*graph=*/true);
    ASSERT_TRUE(SettleLatch());
  }
  void Escape() {
    // The key goes down before the frame so that the frame's updates see it. Input then begins a
    // new frame before the screen settles, so that one call stands for one press.
    Input::PressKey(BackKey::kEscapeKey);
    scene->Frame(kFrame);
    Input::BeginFrame();
    SettleLatch();
  }
  void Press(bool down) {
    PointerEventData e;
    // Down and up carry the same pointer id, so a release belongs to the press before it.
    e.pointerId = 3;
    if (down)
      relay->OnPointerDown(e);
    else
      relay->OnPointerUp(e);
  }
};

TEST_F(BackKeyTest, OnTheMainScreenBackAsksToQuitAndBackAgainAnswersNo) {
  Build();
  ASSERT_EQ(gsm->UiState(), State::Main);
  Escape();
  EXPECT_TRUE(quit->activeSelf());
  EXPECT_EQ(gsm->UiState(), State::Main);
  Escape();
  EXPECT_FALSE(quit->activeSelf());
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_FALSE(Application::quitRequested());
}

TEST_F(BackKeyTest, OnTheConsentScreenBackAsksToQuitAndTheConsentStays) {
  Build(/*consent=*/false);
  ASSERT_EQ(gsm->UiState(), State::GDPR);
  Escape();
  EXPECT_TRUE(quit->activeSelf()) << "the first press is not spent on a state change nobody sees";
  EXPECT_EQ(gsm->UiState(), State::GDPR);
  Escape();
  EXPECT_FALSE(quit->activeSelf());
  EXPECT_EQ(gsm->UiState(), State::GDPR) << "NO leaves the consent screen up";
  EXPECT_FALSE(Application::quitRequested());
}

TEST_F(BackKeyTest, ElsewhereBackGoesBackAScreenAndNeverAsksToQuit) {
  Build();
  gsm->OnSettingsButtonPressed();
  // The change of screen has to settle first, so that the press of back meets the settings screen
  // and not a change under way.
  ASSERT_TRUE(SettleLatch());
  ASSERT_EQ(gsm->UiState(), State::Settings);
  Escape();
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_FALSE(quit->activeSelf());
}

TEST_F(BackKeyTest, OverAnAdBackClosesTheAdAndNoPressReachesTheGame) {
  Build();
  Seconds(1.2);  // the network is up and an ad is loaded
  // Held before the ad is asked for: the catcher must be seen down first, or finding it up later
  // would prove nothing.
  Press(true);
  EXPECT_TRUE(catcher->MouseDown()) << "a press with no ad up holds";
  Requester r;
  // The requester is passed by address and answered later, so it has to live until the ad has
  // closed.
  ASSERT_TRUE(ads->WatchVideoForReward(&r, InitiatorHandle::Claim2xDiamondsButton, ""));
  Seconds(0.2);
  // Without an ad up, the checks below would say nothing about presses over one.
  ASSERT_TRUE(ads->IsCurrentlyShowingAd());
  EXPECT_FALSE(catcher->MouseDown()) << "what was held is let go when the ad comes up";
  Press(true);
  EXPECT_FALSE(catcher->MouseDown()) << "a press over the ad is the ad's";
  Escape();
  // The ad gets a second to close and report before the outcome is read.
  Seconds(1.0);
  EXPECT_FALSE(ads->IsCurrentlyShowingAd());
  EXPECT_FALSE(quit->activeSelf()) << "the press closed the ad and did nothing more";
  EXPECT_EQ(gsm->UiState(), State::Main);
  EXPECT_EQ(r.outcomes, 1) << "closed early: the requester hears once";
}

}  // namespace
}  // namespace qm
