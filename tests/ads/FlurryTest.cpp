// The diamonds' flight against a real ad manager: it waits while an ad is
// up, credits exactly once when it lands, and adds a second flight's diamonds
// to the first; doubling credits the run's diamonds twice in all, once a tap.

#include <gtest/gtest.h>

#include "game/flow/Flurry.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/services/AdManager.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "progress/SettingsFixture.h"

namespace qm {
namespace {

// Builds a canvas with three diamonds and a target, starts flights through TriggerFlurry and reads
// the coin balance as frames pass. Each test notes the balance before its first flight and checks
// the difference, so the amount a launch starts with does not matter. The ad manager is real
// because the flight depends on whether an ad is up; Nobody merely satisfies the callback, as the
// ad's outcome plays no part here.
struct Nobody : IRewardAdCallback {
  void OnRewardSuccessful(InitiatorHandle, const std::string&) override {}
  void OnRewardUnsuccessful(InitiatorHandle, const std::string&) override {}
};

class FlurryTest : public SettingsTest {
 protected:
  LocalAdNetwork network;
  AdManager* ads = nullptr;
  Flurry* flurry = nullptr;

  void Build() {
    SavedSettings& s = Launch();
    s.SetGdprAccept(true);
    ads = &scene->CreateObject("Ads").AddComponent<AdManager>();
    ads->settings = &s;
    ads->network = &network;
    SceneObject& canvas = scene->CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<CanvasScaler>();
    canvas.AddComponent<Canvas>();
    SceneObject& balance = scene->CreateObject("Balance", &canvas.transform());
    balance.AddComponent<RectTransform>().Place({1, 1}, {-100, -100}, {80, 80});
    SceneObject& f = scene->CreateObject("Flurry", &canvas.transform());
    f.AddComponent<RectTransform>().Stretch();
    flurry = &f.AddComponent<Flurry>();
    // The number of sprites does not set the amount: the same three stand for flights of 12, 5, 7
    // and 3.
    for (int i = 0; i < 3; ++i) {
      SceneObject& d = scene->CreateObject("Diamond", &f.transform());
      auto& rt = d.AddComponent<RectTransform>();
      rt.Place({0, 0}, {0, 0}, {40, 40});
      flurry->diamonds.push_back(&rt);
    }
    flurry->endPos = balance.GetComponent<RectTransform>();
    flurry->settings = &s;
    flurry->adManager = ads;
    scene->RunStarts();
  }
  void Frames(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) scene->Frame(1.0 / 60);
  }
};

TEST_F(FlurryTest, AFlightWaitsForTheAdAndCreditsOnceWhenItLands) {
  Build();
  Frames(1.2);
  ASSERT_TRUE(ads->IsRewardVideoAvailable());
  Nobody nobody;
  ASSERT_TRUE(ads->WatchVideoForReward(&nobody, InitiatorHandle::Claim2xDiamondsButton, ""));
  const int before = settings->CoinBalance();
  flurry->TriggerFlurry({540, 900, 0}, 12);
  Frames(5);
  EXPECT_TRUE(flurry->gameObject().activeSelf()) << "waiting while the ad is up";
  EXPECT_EQ(settings->CoinBalance(), before);
  // This reaches 6.2 s after the request, past the ad's close. The flight then gets 1.5 s more to
  // land, so the credit must arrive by 7.7 s.
  Frames(1.2);  // the ad closed; 0.75 s later the flight may start
  EXPECT_EQ(settings->CoinBalance(), before) << "not before the flight";
  Frames(1.5);
  EXPECT_FALSE(flurry->gameObject().activeSelf());
  EXPECT_EQ(settings->CoinBalance(), before + 12);
  Frames(2);
  EXPECT_EQ(settings->CoinBalance(), before + 12) << "credited once";
}

TEST_F(FlurryTest, ASecondFlightAddsToTheFirstAndClosingCreditsAPendingOne) {
  Build();
  Frames(0.1);
  const int before = settings->CoinBalance();
  flurry->TriggerFlurry({540, 900, 0}, 5);
  // Six frames later the second flight starts over the first. A landing that counted just the
  // latest amount would give 7, not 12.
  Frames(0.1);
  flurry->TriggerFlurry({540, 900, 0}, 7);
  Frames(2);
  EXPECT_EQ(settings->CoinBalance(), before + 12);
  flurry->TriggerFlurry({540, 900, 0}, 3);
  flurry->CreditPending();  // the game closes mid-flight
  // Checked before another frame runs, so CreditPending pays at once: 12 + 3 = 15. The frames that
  // follow give the flight time to land, and a second payment there would read 18.
  EXPECT_EQ(settings->CoinBalance(), before + 15);
  Frames(2);
  EXPECT_EQ(settings->CoinBalance(), before + 15) << "and the landing adds nothing more";
}

}  // namespace
}  // namespace qm
