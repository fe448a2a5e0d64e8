// The ad manager against the real local network and its worker thread: the
// outcome reaches the requester on a later frame of the game's thread, once;
// refusals come at once; the audio pauses while the ad is up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services/AdManager.h"
#include "game/services/DisableIfNoRewardAd.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/EngineLog.h"
#include "platform/services/LocalAdNetwork.h"
#include "progress/SettingsFixture.h"

namespace qm {
namespace {

// Keeps the outcomes as text in order of arrival, so one comparison checks who heard what, and how
// often. "ok 4 x" is a success for the initiator whose enum value is 4, with the string "x". An
// empty string leaves the trailing space, as in "fail 9 ", and renumbering the enum changes the
// expected lines.
struct Requester : IRewardAdCallback {
  std::vector<std::string> heard;
  void OnRewardSuccessful(InitiatorHandle i, const std::string& p) override {
    heard.push_back("ok " + std::to_string(static_cast<int>(i)) + " " + p);
  }
  void OnRewardUnsuccessful(InitiatorHandle i, const std::string& p) override {
    heard.push_back("fail " + std::to_string(static_cast<int>(i)) + " " + p);
  }
};

// The request lines the network logged, oldest first.
std::vector<std::string> RequestLines() {
  std::vector<std::string> out;
  // Lines are cut at the phrase, so whatever the log writes in front of it does not affect a
  // comparison. The whole recent log is searched, so a test that counts requests has to clear it
  // first.
  for (const std::string& l : EngineLog::Recent())
    if (l.find("ad network: request") != std::string::npos) out.push_back(l.substr(l.find("ad network: request")));
  return out;
}

class AdManagerTest : public SettingsTest {
 protected:
  AdManager* ads = nullptr;
  LocalAdNetwork network;

  // Consent, fill and test devices are all set before RunStarts, so the manager's start already
  // finds them. A test that wants them to change later does so through `settings` and `network`
  // while the frames run.
  void Build(bool consent, LocalAdNetwork::Fill fill = LocalAdNetwork::Fill::Always,
             std::vector<std::string> testDevices = {}, int32_t testDeviceLimit = 0) {
    LocalAdNetwork::Config c;
    c.fill = fill;
    network.Configure(c);
    SavedSettings& s = Launch();
    s.SetGdprAccept(consent);
    ads = &scene->CreateObject("Ads").AddComponent<AdManager>();
    ads->settings = &s;
    ads->network = &network;
    ads->testDevices = std::move(testDevices);
    ads->limtNumberOfTestDevices = testDeviceLimit;
    scene->RunStarts();
  }
  void Frames(double seconds) {
    // The cast cuts off the fraction, so 0.5 is added to round to the nearest frame: 1.2 s is 72
    // frames and 0.1 s is 6, even if the product falls a hair below the whole number.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) scene->Frame(1.0 / 60);
  }
  void TearDown() override {
    // The pause is global, not part of the scene: a test that stops while an ad is up would
    // otherwise leave the next test with paused audio.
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
  // The accepted request has claimed the loaded ad, so there is none to offer until another is
  // loaded.
  EXPECT_FALSE(ads->IsRewardVideoAvailable());
  Frames(0.1);
  EXPECT_TRUE(ads->IsCurrentlyShowingAd());
  EXPECT_TRUE(AudioListener::pause());
  Frames(5.0);
  EXPECT_EQ(r.heard, (std::vector<std::string>{"ok 4 x"}));
  // The reward was heard by 5.1 s, yet at 6.1 s the ad still counts as showing, and the audio is
  // checked again only when that ends. Being paid and being finished are separate moments, and
  // code that resumes the game must wait for the second.
  Frames(1.0);
  EXPECT_TRUE(ads->IsCurrentlyShowingAd()) << "0.75 s after the close";
  Frames(0.6);
  EXPECT_FALSE(ads->IsCurrentlyShowingAd());
  EXPECT_FALSE(AudioListener::pause());
  Frames(1.0);
  EXPECT_TRUE(ads->IsRewardVideoAvailable()) << "a new ad was asked for and loaded";
  // Counted again after the ad has ended and a new one has loaded: neither may deliver the old
  // outcome a second time.
  EXPECT_EQ(r.heard.size(), 1u);
}

TEST_F(AdManagerTest, RefusalsComeAtOnce) {
  Build(false);  // no consent: never initialised
  Frames(2);
  Requester r;
  EXPECT_FALSE(ads->WatchVideoForReward(&r, InitiatorHandle::UpgradeChestToEpic, ""));
  // No frame runs between the request and this check: a refusal returns false and also calls the
  // requester, before WatchVideoForReward returns. A caller must therefore be ready for the
  // callback inside its own call.
  EXPECT_EQ(r.heard, (std::vector<std::string>{"fail 9 "}));

  // Consent given after the start is enough: the manager notices it during the frames, then
  // initialises and loads without being started again.
  settings->SetGdprAccept(true);
  Frames(1.2);
  Requester first, second;
  ASSERT_TRUE(ads->WatchVideoForReward(&first, InitiatorHandle::Claim2xDiamondsButton, ""));
  EXPECT_FALSE(ads->WatchVideoForReward(&second, InitiatorHandle::ClaimUnlockableRewardCostume, ""));
  EXPECT_EQ(second.heard, (std::vector<std::string>{"fail 5 "})) << "a second request while one is pending";
  Frames(6);
  // The refused second request must not replace the pending requester, so the first one still gets
  // its own success.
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
  // The network takes the new configuration while the manager is running. Nothing asks for an ad
  // here, so the one found after 6 s comes from the manager's own retry.
  network.Configure(c);  // fill again: the retry loads one
  Frames(6);
  ASSERT_TRUE(ads->IsRewardVideoAvailable());
  Requester early;
  ASSERT_TRUE(ads->WatchVideoForReward(&early, InitiatorHandle::ReplenishMissionLives, "p"));
  // One second is long enough for the ad to be up and too short for the reward, so closing it here
  // has to end in a failure that carries the initiator and the string "p".
  Frames(1);
  ads->CloseShownAd();
  Frames(0.2);
  EXPECT_EQ(early.heard, (std::vector<std::string>{"fail 11 p"})) << "closed before the reward";
}

TEST_F(AdManagerTest, ConsentWithdrawnWhileLoadingAndARequesterThatLeft) {
  Build(true);
  Frames(0.5);  // initialised, the ad still loading
  settings->SetGdprAccept(false);
  // By now 1.5 s have passed, more than the 1.2 s in which other tests get a loaded ad. The
  // request is still refused, so having an ad is not enough without consent.
  Frames(1);
  Requester r;
  EXPECT_FALSE(ads->WatchVideoForReward(&r, InitiatorHandle::Claim2xDiamondsButton, ""));
  EXPECT_EQ(r.heard.size(), 1u) << "consent is checked at every request";

  settings->SetGdprAccept(true);
  auto gone = std::make_unique<Requester>();
  // No frame runs after consent returns, so this request can only succeed with the ad whose
  // loading began before the withdrawal: it was kept, not thrown away.
  ASSERT_TRUE(ads->WatchVideoForReward(gone.get(), InitiatorHandle::Claim2xDiamondsButton, ""));
  // The manager was given a plain pointer. Forget must come before the requester is destroyed, or
  // the outcome would later be delivered to a dead object.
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
  // Starts inactive, so finding it active later shows that the component switched it on.
  onAir.SetActive(false);
  auto& d = scene->CreateObject("Switch").AddComponent<DisableIfNoRewardAd>();
  d.adManager = ads;
  d.disableIfRewardUnAvailable = {&offer};
  d.enableIfRewardUnAvailable = {&noAd};
  d.enableIfAdPlaying = {&onAir};
  // The same object is in both lists: one switches it on while an ad plays, the other switches it
  // off afterwards.
  d.disableIfAdNotPlaying = {&onAir};
  // Too early for a loaded ad, so the objects show the "no ad" state; 1.2 s later they have
  // swapped.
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

// What every load asks for, as the network logs it: the keyword, the child
// flag off, and the first test devices up to the limit.
struct LimitCase {
  // The limit as set on the manager; it may be negative or larger than the list.
  int32_t limit;
  // How many of the three devices the request should name.
  size_t devices;
  const char* line;
};
class AdRequestLimits : public AdManagerTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(AdRequestLimits, TheRequestCarriesTheFirstTestDevicesUpToTheLimit) {
  const LimitCase c = GetParam();
  // The comparison below wants exactly one request line, so earlier ones must be gone before the
  // manager starts, and a second load within the 1.2 s would fail too.
  EngineLog::ClearRecent();
  Build(true, LocalAdNetwork::Fill::Always, {"DEV-A", "DEV-B", "DEV-C"}, c.limit);
  Frames(1.2);
  EXPECT_EQ(RequestLines(), (std::vector<std::string>{c.line}));
  const LocalAdNetwork::AdRequest r = ads->CreateAdRequest("Earn250");
  std::vector<std::string> expected{"DEV-A", "DEV-B", "DEV-C"};
  // Cuts the full list to its front part: a limit of 50 still gives three devices, a limit of -2
  // gives none.
  expected.resize(c.devices);
  EXPECT_EQ(r.testDevices, expected) << "the first ones, in order";
  EXPECT_EQ(r.keywords, (std::vector<std::string>{"Earn250"}));
  EXPECT_FALSE(r.tagForChildDirectedTreatment);

  // A request that named a test device is served a test ad.
  ASSERT_TRUE(ads->IsRewardVideoAvailable());
  Requester watcher;
  ASSERT_TRUE(ads->WatchVideoForReward(&watcher, InitiatorHandle::Claim2xDiamondsButton, ""));
  LocalAdNetwork::Showing shown;
  Frames(0.1);
  ASSERT_TRUE(network.showing(shown));
  EXPECT_EQ(shown.testAd, c.devices > 0);
}

// Covers a negative limit, zero, one, the exact size of the list and a limit beyond it. The log
// text is compared whole, including the singular "1 test device".
INSTANTIATE_TEST_SUITE_P(
    Limits, AdRequestLimits,
    ::testing::Values(LimitCase{-2, 0,
                                "ad network: request for unit quillmere-rewarded, keyword Earn250, 0 test devices, "
                                "child-directed off"},
                      LimitCase{0, 0,
                                "ad network: request for unit quillmere-rewarded, keyword Earn250, 0 test devices, "
                                "child-directed off"},
                      LimitCase{1, 1,
                                "ad network: request for unit quillmere-rewarded, keyword Earn250, 1 test device, "
                                "child-directed off"},
                      LimitCase{3, 3,
                                "ad network: request for unit quillmere-rewarded, keyword Earn250, 3 test devices, "
                                "child-directed off"},
                      LimitCase{50, 3,
                                "ad network: request for unit quillmere-rewarded, keyword Earn250, 3 test devices, "
                                "child-directed off"}));

// Both flags must be true for the sample unit; the three other combinations keep the configured
// one.
TEST(AdUnitChoice, TheSampleUnitOnlyInADevelopmentBuildThatAsksForIt) {
  EXPECT_EQ(AdManager::UnitFor(true, true, "mine"), LocalAdNetwork::kSampleRewardedUnit);
  EXPECT_EQ(AdManager::UnitFor(true, false, "mine"), "mine");
  EXPECT_EQ(AdManager::UnitFor(false, true, "mine"), "mine");
  EXPECT_EQ(AdManager::UnitFor(false, false, "mine"), "mine");
}

TEST_F(AdManagerTest, TheMediatedNetworksHearTheConsentAndItsWithdrawal) {
  Build(false);
  Frames(1);
  EXPECT_FALSE(network.initialized()) << "no consent: the network is never started";
  settings->SetGdprAccept(true);
  Frames(0.5);
  ASSERT_TRUE(network.initialized());
  EXPECT_TRUE(network.mediationConsent().gdprConsent);
  EXPECT_FALSE(network.mediationConsent().chartboostRestrictDataCollection);
  // The withdrawal has to reach a network that is already running, within 0.1 s and without a
  // restart. The two flags move in opposite directions: consent goes off as the restriction goes
  // on.
  settings->SetGdprAccept(false);
  Frames(0.1);
  EXPECT_FALSE(network.mediationConsent().gdprConsent);
  EXPECT_TRUE(network.mediationConsent().chartboostRestrictDataCollection) << "data collection restricted";
}

}  // namespace
}  // namespace qm
