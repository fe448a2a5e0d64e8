// The local ad network against its real worker thread: every event comes
// from that thread, at the times the fill setting fixes, and a failure inside
// an event is a failure event, never a hang.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/LocalAdNetwork.h"

namespace qm {
namespace {

// Plays rewarded ads through the local network on a clock the test moves by hand, and compares the
// events heard with the expected order. RunTo feeds game time to the network, the worker thread
// calls the listener, and the listener writes names into Heard, which the test then empties with
// Take. The checks count on every event due by a given time having been heard when RunTo returns.
// Configure has to be called again after a change to the fixture's config.
class AdNetworkTest : public ::testing::Test {
 protected:
  // Filled on the worker thread and read on the test's, hence the lock. Take clears the names but
  // leaves the thread ids, so these build up over the whole test.
  struct Heard {
    std::mutex lock;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void Add(const std::string& e) {
      std::lock_guard<std::mutex> l(lock);
      events.push_back(e);
      threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> Take() {
      std::lock_guard<std::mutex> l(lock);
      auto out = events;
      events.clear();
      return out;
    }
  };
  void SetUp() override { net.Configure(config); }
  LocalAdNetwork::Listener Listen() {
    LocalAdNetwork::Listener l;
    l.loaded = [this] { heard.Add("loaded"); };
    l.failedToLoad = [this](const std::string&) { heard.Add("failedToLoad"); };
    l.opening = [this] { heard.Add("opening"); };
    l.failedToShow = [this](const std::string&) { heard.Add("failedToShow"); };
    l.userEarnedReward = [this] { heard.Add("reward"); };
    l.closed = [this] { heard.Add("closed"); };
    return l;
  }
  // Steps the game's time to `until` in frames of 1/60 s.
  void RunTo(double until) {
    // The small margin keeps rounding in the summed 1/60 steps from adding a frame just short of
    // `until`. From 0 to 0.25 the loop stops after 14/60, and the call below lands on 0.25
    // exactly.
    for (; now < until - 1e-9; now += 1.0 / 60) net.Advance(now);
    net.Advance(until);
    now = until;
  }
  LocalAdNetwork::Config config;
  LocalAdNetwork net;
  Heard heard;
  double now = 0;
};

TEST_F(AdNetworkTest, AnAdLoadsShowsPaysAndClosesOnTheWorkerThreadAtItsTimes) {
  std::atomic<bool> ready{false};
  net.Initialize([&] { ready = true; });
  RunTo(0.25);
  EXPECT_FALSE(ready);
  RunTo(0.35);
  EXPECT_TRUE(ready);
  const int ad = net.CreateRewardedAd("unit", Listen());
  net.Load(ad);
  // The load was asked for at 0.35, so these two checks place its delay between 0.55 and 0.65 s.
  RunTo(0.9);
  EXPECT_FALSE(net.IsLoaded(ad));
  RunTo(1.0);
  EXPECT_TRUE(net.IsLoaded(ad));
  net.Show(ad);
  RunTo(1.1);
  LocalAdNetwork::Showing s;
  ASSERT_TRUE(net.showing(s));
  EXPECT_NEAR(s.endsAt - s.startedAt, 5.0, 1e-9);
  RunTo(5.9);
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"loaded", "opening"}));
  // Shown at about 1.0 and 5 s long, the ad ends at about 6.0: no reward by 5.9, but one by 6.05.
  // The close follows as a separate event.
  RunTo(6.05);
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"reward"}));
  RunTo(6.7);
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"closed"}));
  EXPECT_FALSE(net.showing(s));
  for (std::thread::id t : heard.threads) EXPECT_NE(t, std::this_thread::get_id()) << "raised on the game's thread";
}

TEST_F(AdNetworkTest, ClosingBeforeTheEndGivesNoReward) {
  const int ad = net.CreateRewardedAd("unit", Listen());
  net.Load(ad);
  RunTo(1);
  net.Show(ad);
  RunTo(2);
  net.Close(ad);
  // Runs well past 6 s, when the reward would have come, so a late one would be caught too.
  RunTo(10);
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(AdNetworkTest, FillRates) {
  config.fill = LocalAdNetwork::Fill::Never;
  net.Configure(config);
  const int a = net.CreateRewardedAd("unit", Listen());
  net.Load(a);
  net.Show(a);  // not loaded: refused
  RunTo(1);
  // The refusal comes first although Load was called before Show, because the load's failure waits
  // for its time.
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"failedToShow", "failedToLoad"}));

  // Flaky: a seeded share fails, the same for the same seed.
  auto pattern = [&](uint32_t seed) {
    config.fill = LocalAdNetwork::Fill::Flaky;
    config.seed = seed;
    // Configuring again restarts the seeded sequence. The second run with seed 7 begins 24 s later
    // on the clock and must still give the same 24 letters.
    net.Configure(config);
    std::string out;
    for (int i = 0; i < 24; ++i) {
      const int ad = net.CreateRewardedAd("unit", Listen());
      net.Load(ad);
      RunTo(now + 1);
      out += net.IsLoaded(ad) ? 'L' : 'x';
    }
    heard.Take();
    return out;
  };
  const std::string first = pattern(7), again = pattern(7), other = pattern(8);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_NE(first.find('L'), std::string::npos);
  EXPECT_NE(first.find('x'), std::string::npos);
}

TEST_F(AdNetworkTest, AFailureInsideAnEventIsAFailureEventNotAHang) {
  auto l = Listen();
  // Throws on the worker thread, in the middle of delivering the event; the same listener must
  // then hear a failed load.
  l.loaded = [] { throw std::runtime_error("listener broke"); };
  const int ad = net.CreateRewardedAd("unit", l);
  net.Load(ad);
  RunTo(1);  // returns: the worker is still there
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"failedToLoad"}));
  const int next = net.CreateRewardedAd("unit", Listen());
  net.Load(next);
  RunTo(2);
  EXPECT_TRUE(net.IsLoaded(next));
}

TEST_F(AdNetworkTest, ARequestOutOfBoundsFailsItsLoadWithTheRuleItBroke) {
  std::string why;
  auto l = Listen();
  l.failedToLoad = [&why](const std::string& w) { why = w; };
  LocalAdNetwork::AdRequestBuilder many;
  // Appended rather than concatenated: GCC 12's optimiser warns falsely on
  // a literal plus a temporary string.
  for (size_t i = 0; i <= LocalAdNetwork::kMaxTestDevices; ++i) {
    std::string id = "D";
    id += std::to_string(i);
    many.AddTestDevice(id);
  }
  // The loop's <= adds one device too many, D0 to D64, which is 65. The keyword is valid, so the
  // device limit is the only rule broken, and it is reported through the listener.
  net.Load(net.CreateRewardedAd("unit", l), many.AddKeyword("Earn250").Build());
  RunTo(1);
  EXPECT_EQ(why, "invalid request: at most 64 test devices");
  net.Load(net.CreateRewardedAd("unit", l), LocalAdNetwork::AdRequestBuilder().AddKeyword("").Build());
  RunTo(2);
  EXPECT_EQ(why, "invalid request: a keyword must be 1 to 128 characters");

  // In bounds, with a test device: a test ad.
  const int ad = net.CreateRewardedAd("unit", Listen());
  net.Load(ad, LocalAdNetwork::AdRequestBuilder().AddTestDevice("DEV").AddKeyword("Earn250").Build());
  RunTo(3);
  net.Show(ad);
  RunTo(3.1);
  LocalAdNetwork::Showing s;
  ASSERT_TRUE(net.showing(s));
  EXPECT_TRUE(s.testAd);
}

}  // namespace
}  // namespace qm
