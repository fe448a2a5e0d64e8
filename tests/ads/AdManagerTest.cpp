// The ad manager against the real local network and its worker thread: the
// outcome reaches the requester on a later frame of the game's thread, once;
// refusals come at once; the audio pauses while the ad is up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services/AdManager.h"
#include "game/services/DisableIfNoRewardAd.h"
#include "platform/audio/AudioListener.h"
#include "platform/services/LocalAdNetwork.h"
#include "progress/SettingsFixture.h"

namespace qm {
namespace {

// Builds a scene whose ad manager talks to a local network, asks for rewarded ads and compares
// what the requester was told with what WatchVideoForReward returned. Scene time moves on through
// Frames alone, so a test decides how far loading, showing and closing have got before it looks.
// Requester keeps a line per outcome: the result, the initiator's number and the payload, as in
// "ok 4 x".
struct Requester : IRewardAdCallback {
  std::vector<std::string> heard;
  void OnRewardSuccessful(InitiatorHandle i, const std::string& p) override {
    heard.push_back("ok " + std::to_string(static_cast<int>(i)) + " " + p);
  }
  void OnRewardUnsuccessful(InitiatorHandle i, const std::string& p) override {
    heard.push_back("fail " + std::to_string(static_cast<int>(i)) + " " + p);
  }
};

class AdManagerTest : public SettingsTest {
 protected:
  AdManager* ads = nullptr;
  LocalAdNetwork network;

  // Called by the tests themselves instead of from SetUp, because consent and fill differ between
  // them. The settings and the network are assigned before RunStarts, so no start code can meet a
  // null pointer.
  void Build(bool consent, LocalAdNetwork::Fill fill = LocalAdNetwork::Fill::Always) {
    LocalAdNetwork::Config c;
    c.fill = fill;
    network.Configure(c);
    SavedSettings& s = Launch();
    s.SetGdprAccept(consent);
    ads = &scene->CreateObject("Ads").AddComponent<AdManager>();
    ads->settings = &s;
    ads->network = &network;
    scene->RunStarts();
  }
  // Adding 0.5 rounds to the nearest frame, so a product a hair under a whole number does not lose
  // one: 1.2 s is 72 frames and 0.1 s is 6.
  void Frames(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) scene->Frame(1.0 / 60);
  }
  void TearDown() override {
    // The pause flag is static, so a test that ended with an ad still up would otherwise leave the
    // audio paused for the next one.
    AudioListener::SetPause(false);
    SettingsTest::TearDown();
  }
};

TEST_F(AdManagerTest, AShownAdPaysItsRequesterOnALaterFrameAndPausesTheAudio) {
  Build(true);
  Frames(1.2);  // initialised, an ad loaded
  ASSERT_TRUE(ads->IsRewardVideoAvailable());
  Requester r;
  ASSERT_TRUE(ads->WatchVideoForReward(&r, InitiatorHandle::Claim2xDiamondsButton, "x"));
  EXPECT_TRUE(r.heard.empty()) << "nothing inside the call";
  EXPECT_FALSE(ads->IsRewardVideoAvailable());
  Frames(0.1);
  EXPECT_TRUE(ads->IsCurrentlyShowingAd());
  EXPECT_TRUE(AudioListener::pause());
  Frames(5.0);
  EXPECT_EQ(r.heard, (std::vector<std::string>{"ok 4 x"}));
  // Counted from the request, the ad still shows at 6.1 s and is over by 6.7 s. With the 0.75 s
  // hold, the close falls between about 5.35 s and 5.95 s, after the reward heard by 5.1 s.
  Frames(1.0);
  EXPECT_TRUE(ads->IsCurrentlyShowingAd()) << "0.75 s after the close";
  Frames(0.6);
  EXPECT_FALSE(ads->IsCurrentlyShowingAd());
  EXPECT_FALSE(AudioListener::pause());
  Frames(1.0);
  EXPECT_TRUE(ads->IsRewardVideoAvailable()) << "a new ad was asked for and loaded";
  EXPECT_EQ(r.heard.size(), 1u);
}

TEST_F(AdManagerTest, RefusalsComeAtOnce) {
  Build(false);  // no consent: never initialised
  Frames(2);
  Requester r;
  EXPECT_FALSE(ads->WatchVideoForReward(&r, InitiatorHandle::UpgradeChestToEpic, ""));
  // No frame has run since the call, so the refusal was delivered inside it. The trailing space
  // comes from the empty payload.
  EXPECT_EQ(r.heard, (std::vector<std::string>{"fail 9 "}));

  settings->SetGdprAccept(true);
  Frames(1.2);
  Requester first, second;
  ASSERT_TRUE(ads->WatchVideoForReward(&first, InitiatorHandle::Claim2xDiamondsButton, ""));
  EXPECT_FALSE(ads->WatchVideoForReward(&second, InitiatorHandle::ClaimUnlockableRewardCostume, ""));
  EXPECT_EQ(second.heard, (std::vector<std::string>{"fail 5 "})) << "a second request while one is pending";
  Frames(6);
  EXPECT_EQ(first.heard, (std::vector<std::string>{"ok 4 "}));
}

TEST_F(AdManagerTest, NoFillMeansNoAdAndAnAdClosedEarlyFails) {
  Build(true, LocalAdNetwork::Fill::Never);
  Frames(2);
  EXPECT_FALSE(ads->IsRewardVideoAvailable());
  Requester r;
  EXPECT_FALSE(ads->WatchVideoForReward(&r, InitiatorHandle::Claim2xDiamondsButton, ""));
  EXPECT_EQ(r.heard.size(), 1u);

  LocalAdNetwork::Config c;
  network.Configure(c);  // fill again: the retry loads one
  Frames(6);
  ASSERT_TRUE(ads->IsRewardVideoAvailable());
  Requester early;
  ASSERT_TRUE(ads->WatchVideoForReward(&early, InitiatorHandle::ReplenishMissionLives, "p"));
  Frames(1);
  ads->CloseShownAd();
  Frames(0.2);
  EXPECT_EQ(early.heard, (std::vector<std::string>{"fail 11 p"})) << "closed before the reward";
}

TEST_F(AdManagerTest, ConsentWithdrawnWhileLoadingAndARequesterThatLeft) {
  Build(true);
  Frames(0.5);  // initialised, the ad still loading
  settings->SetGdprAccept(false);
  Frames(1);
  // 1.5 s have passed, more than the 1.2 s that loads an ad elsewhere, so the refusal comes from
  // the missing consent. The next request succeeds without another frame: the ad was there.
  Requester r;
  EXPECT_FALSE(ads->WatchVideoForReward(&r, InitiatorHandle::Claim2xDiamondsButton, ""));
  EXPECT_EQ(r.heard.size(), 1u) << "consent is checked at every request";

  settings->SetGdprAccept(true);
  auto gone = std::make_unique<Requester>();
  ASSERT_TRUE(ads->WatchVideoForReward(gone.get(), InitiatorHandle::Claim2xDiamondsButton, ""));
  // The manager must be told before the requester is destroyed; the other order would leave it a
  // dangling pointer to call.
  ads->Forget(gone.get());
  gone.reset();
  Frames(7);  // the outcome arrives and finds nobody: nothing is called
  EXPECT_FALSE(ads->IsCurrentlyShowingAd());
}

TEST_F(AdManagerTest, ObjectsFollowWhetherAnAdCanBeShownAndIsShowing) {
  Build(true);
  SceneObject& offer = scene->CreateObject("Offer");
  SceneObject& noAd = scene->CreateObject("NoAd");
  SceneObject& onAir = scene->CreateObject("OnAir");
  // Starts inactive, so finding it active later proves the switch turned it on. One list turns it
  // on during the ad, the other turns it off afterwards.
  onAir.SetActive(false);
  auto& d = scene->CreateObject("Switch").AddComponent<DisableIfNoRewardAd>();
  d.adManager = ads;
  d.disableIfRewardUnAvailable = {&offer};
  d.enableIfRewardUnAvailable = {&noAd};
  d.enableIfAdPlaying = {&onAir};
  d.disableIfAdNotPlaying = {&onAir};
  Frames(0.2);
  EXPECT_FALSE(offer.activeSelf());
  EXPECT_TRUE(noAd.activeSelf());
  Frames(1.2);
  EXPECT_TRUE(offer.activeSelf());
  EXPECT_FALSE(noAd.activeSelf());
  Requester r;
  ASSERT_TRUE(ads->WatchVideoForReward(&r, InitiatorHandle::UpgradeChestToEpic, ""));
  Frames(0.1);
  EXPECT_TRUE(onAir.activeSelf());
  Frames(8);
  EXPECT_FALSE(onAir.activeSelf());
}

}  // namespace
}  // namespace qm
