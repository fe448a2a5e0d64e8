#pragma once
// The local rewarded-ad network: it stands where a phone's ads SDK stands and
// has that SDK's shape. Initialise (completes later), create a rewarded ad for
// a unit id, load it (it loads after a latency, or fails, by the fill rate),
// show it (a card of a set length; the reward is earned when the length has
// run), and hear six events: loaded, failed to load, opening, failed to
// show, user earned reward, closed. The events are raised on the network's
// own worker thread, never on the caller's.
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
  // What the ad card shows (read on the game thread).
  struct Showing {
    int ad = 0;
    double startedAt = 0, endsAt = 0;
    bool rewardEarned = false;
    double now = 0;  // the network's clock when asked: the countdown is endsAt - now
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
  void Load(int ad);
  bool IsLoaded(int ad) const;
  void Show(int ad);
  // The card's close button: before the reward, the ad closes without it.
  void Close(int ad);
  // The ad on screen, if any.
  bool showing(Showing& out) const;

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
    double startedAt = 0;
  };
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
