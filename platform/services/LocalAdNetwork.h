#pragma once
// The local rewarded-ad network: it stands where a phone's ads SDK stands and
// has that SDK's shape. Initialise (completes later), create a rewarded ad for
// a unit id, load it (it loads after a latency, or fails, by the fill rate),
// show it (a card of a set length; the reward is earned when the length has
// run), and hear six events: loaded, failed to load, opening, failed to
// show, user earned reward, closed. The events are raised on the network's
// own worker thread, never on the caller's.
//
// A load carries a request, as the SDK's builder makes it: test device ids,
// keywords and the child-directed-treatment tag. The network checks it, logs
// one line for it, and serves a test ad (its card says so) to a request that
// names a test device. The two mediated networks' consent flags are kept and
// logged when they change.
//
// Time is the caller's: every frame the game hands the network its game time
// (Advance), and the worker raises every event due by then before Advance
// returns. Events are thus raised off the game thread yet at times fixed by
// the fill setting and its seed, so a headless replay sees the same frames.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qm {

class LocalAdNetwork {
 public:
  enum class Fill { Always, Never, Flaky };
  struct Config {
    Fill fill = Fill::Always;
    uint32_t seed = 1;               // the flaky fill's draws
    double initSeconds = 0.3;        // initialisation latency
    double loadSeconds = 0.6;        // load latency
    double adSeconds = 5.0;          // the ad's length: the reward is earned when it has run
    double closeAfterSeconds = 0.6;  // an ad that has run closes itself this much later
    double flakyFailShare = 0.5;     // flaky: the share of loads and shows that fail
  };
  // The six events of one rewarded ad, raised on the worker thread.
  struct Listener {
    std::function<void()> loaded;
    std::function<void(const std::string& why)> failedToLoad;
    std::function<void()> opening;
    std::function<void(const std::string& why)> failedToShow;
    std::function<void()> userEarnedReward;
    std::function<void()> closed;
  };
  // What a load asks for.
  struct AdRequest {
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    bool tagForChildDirectedTreatment = false;
  };
  // The SDK's request builder.
  class AdRequestBuilder {
   public:
    AdRequestBuilder& AddTestDevice(std::string id) {
      _r.testDevices.push_back(std::move(id));
      return *this;
    }
    AdRequestBuilder& AddKeyword(std::string keyword) {
      _r.keywords.push_back(std::move(keyword));
      return *this;
    }
    AdRequestBuilder& TagForChildDirectedTreatment(bool on) {
      _r.tagForChildDirectedTreatment = on;
      return *this;
    }
    AdRequest Build() const { return _r; }

   private:
    AdRequest _r;
  };
  // Bounds of a request the network accepts; past them the load fails.
  static constexpr size_t kMaxTestDevices = 64;
  static constexpr size_t kMaxKeywords = 16;
  static constexpr size_t kMaxTextLength = 128;  // a unit id, a device id or a keyword
  // The network's own published sample rewarded unit: its ads are test ads.
  static constexpr const char* kSampleRewardedUnit = "local-sample-rewarded";
  // The consent flags of the two mediated networks.
  struct MediationConsent {
    bool chartboostRestrictDataCollection = false;
    bool gdprConsent = false;
  };

  // What the ad card shows (read on the game thread).
  struct Showing {
    int ad = 0;
    double startedAt = 0, endsAt = 0;
    bool rewardEarned = false;
    bool testAd = false;  // served to a request that named a test device
    double now = 0;       // the network's clock when asked: the countdown is endsAt - now
  };

  LocalAdNetwork();
  ~LocalAdNetwork();
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

  // Takes effect for what is asked from now on.
  void Configure(const Config& config);
  const Config& config() const { return _config; }

  void Initialize(std::function<void()> onComplete);
  bool initialized() const;
  // A new rewarded ad; returns its handle (> 0).
  int CreateRewardedAd(const std::string& unitId, Listener listener);
  // Checks and logs the request, then loads; a request out of bounds fails
  // the load with the rule it broke.
  void Load(int ad, const AdRequest& request);
  void Load(int ad);  // with an empty request
  // The text of the line logged for a request.
  static std::string Describe(const std::string& unitId, const AdRequest& request);
  bool IsLoaded(int ad) const;
  void Show(int ad);
  // The card's close button: before the reward, the ad closes without it.
  void Close(int ad);
  // The ad on screen, if any.
  bool showing(Showing& out) const;

  void SetChartboostRestrictDataCollection(bool restrict);
  void SetMediatedGdprConsent(bool consent);
  MediationConsent mediationConsent() const;

  // The game's time now (seconds); returns once every event due by then has
  // been raised on the worker thread.
  void Advance(double now);
  // Forgets every ad and pending event (tests, erase).
  void Reset();

 private:
  struct Event {
    double at;
    uint64_t order;
    std::function<void()> raise;  // runs on the worker
  };
  struct Ad {
    std::string unitId;
    Listener listener;
    enum class State { Created, Loading, Loaded, Failed, Showing, Closed } state = State::Created;
    bool rewardEarned = false;
    bool testAd = false;
    double startedAt = 0;
  };
  static std::string CheckRequest(const std::string& unitId, const AdRequest& request);
  void Schedule(double at, std::function<void()> raise);
  std::function<void()> EventOf(int id, std::function<bool(Ad&)> when, std::function<void(const Listener&)> raise,
                                bool toShowFailure);
  bool DrawFails();
  void Work();
  static void Raise(const std::function<void()>& f, const std::function<void(const std::string&)>& onError);

  mutable std::mutex _lock;
  std::condition_variable _wake, _caughtUp;
  std::vector<Event> _events;
  std::map<int, Ad> _ads;
  Config _config;
  MediationConsent _consent;
  double _now = 0;
  uint64_t _order = 0;
  uint64_t _rng = 0;
  int _nextAd = 1;
  bool _initialized = false;
  bool _busy = false;
  bool _stop = false;
  std::thread _worker;
};

}  // namespace qm
