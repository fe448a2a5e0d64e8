/*
 * Plays the part of a rewarded-ad network against a clock that its owner moves. Calls such as Load
 * and Show change an ad's state and queue timed events; Advance sets the clock, and the worker
 * thread then runs the due events while Advance waits. An ad goes from Created through Loading to
 * Loaded or Failed, and from Loaded through Showing to Closed. One lock guards the ads, the events
 * and the clock, and it is released while an event runs, so a listener may call Load, Show or
 * Close.
 */
#include "platform/services/LocalAdNetwork.h"

#include <algorithm>
#include <exception>

#include "platform/core/EngineLog.h"

namespace qm {

// The thread starts inside the initializer list, so _worker has to be declared after the members
// that Work uses: members are initialized in the order of declaration.
LocalAdNetwork::LocalAdNetwork() : _worker([this] { Work(); }) {}

LocalAdNetwork::~LocalAdNetwork() {
  {
    // Setting the flag under the lock keeps the worker from missing it between testing its wait
    // condition and falling asleep.
    std::lock_guard<std::mutex> l(_lock);
    _stop = true;
  }
  _wake.notify_all();
  // Waits for an event that is already running; events still in the queue are dropped without a
  // callback.
  if (_worker.joinable()) _worker.join();
}

// Restarts the sequence of draws, so the same seed followed by the same calls gives the same
// outcomes. Events already queued keep their times.
void LocalAdNetwork::Configure(const Config& config) {
  std::lock_guard<std::mutex> l(_lock);
  _config = config;
  _rng = 0x9e3779b97f4a7c15ULL ^ config.seed;
}

bool LocalAdNetwork::initialized() const {
  std::lock_guard<std::mutex> l(_lock);
  return _initialized;
}

// The caller must hold _lock. This does not wake the worker: an event due at once runs at the next
// Advance at the latest. The growing order number separates events with equal times.
void LocalAdNetwork::Schedule(double at, std::function<void()> raise) {
  _events.push_back({at, _order++, std::move(raise)});
}

// A seeded draw of the flaky fill (splitmix64): the same seed fails the same loads and shows.
bool LocalAdNetwork::DrawFails() {
  // Always and Never return before the generator moves, so they use up no draw.
  if (_config.fill == Fill::Always) return false;
  if (_config.fill == Fill::Never) return true;
  uint64_t z = (_rng += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  // The top 53 bits divided by 2^53 give a number from 0 up to but not including 1. With a share
  // of 0.25, a draw of 0.2 fails and 0.25 does not; a share of 0 fails nothing, and 1 fails every
  // draw.
  return static_cast<double>(z >> 11) / 9007199254740992.0 < _config.flakyFailShare;
}

void LocalAdNetwork::Initialize(std::function<void()> onComplete) {
  std::lock_guard<std::mutex> l(_lock);
  Schedule(_now + _config.initSeconds, [this, onComplete] {
    {
      // Taken again because this runs later on the worker, without the lock. It is released before
      // onComplete, which can therefore ask initialized() and get true.
      std::lock_guard<std::mutex> g(_lock);
      _initialized = true;
    }
    Raise(onComplete, nullptr);
  });
}

int LocalAdNetwork::CreateRewardedAd(const std::string& unitId, Listener listener) {
  std::lock_guard<std::mutex> l(_lock);
  const int id = _nextAd++;
  Ad& ad = _ads[id];
  ad.unitId = unitId;
  ad.listener = std::move(listener);
  return id;
}

// An event of one ad: under the lock `when` checks (and may change) the ad's
// state; outside it `raise` calls its listener. An ad that is gone, or whose
// state says no, raises nothing. A failure inside goes to `failed`.
std::function<void()> LocalAdNetwork::EventOf(int id, std::function<bool(Ad&)> when,
                                              std::function<void(const Listener&)> raise, bool toShowFailure) {
  return [this, id, when = std::move(when), raise = std::move(raise), toShowFailure] {
    Listener listener;
    {
      std::lock_guard<std::mutex> g(_lock);
      auto a = _ads.find(id);
      if (a == _ads.end() || (when && !when(a->second))) return;
      // A copy, so that the listener can be called without the lock even if the ad is removed
      // meanwhile.
      listener = a->second.listener;
    }
    // The flag picks which callback hears of an exception: failedToShow for events of a show,
    // failedToLoad for those of a load.
    Raise([&] { raise(listener); }, toShowFailure ? listener.failedToShow : listener.failedToLoad);
  };
}

// Test devices appear as a count, not by id. Keywords are joined with spaces, so "puzzle" and
// "cards" read as "puzzle cards".
std::string LocalAdNetwork::Describe(const std::string& unitId, const AdRequest& request) {
  std::string keywords;
  for (const std::string& k : request.keywords) keywords += (keywords.empty() ? "" : " ") + k;
  const size_t devices = request.testDevices.size();
  return Str("ad network: request for unit ", unitId, ", keyword ", keywords.empty() ? "(none)" : keywords, ", ",
             devices, devices == 1 ? " test device" : " test devices", ", child-directed ",
             request.tagForChildDirectedTreatment ? "on" : "off");
}

// Empty when the request may be served; else the rule it breaks.
std::string LocalAdNetwork::CheckRequest(const std::string& unitId, const AdRequest& request) {
  // Lengths are in bytes, and exactly kMaxTextLength still passes. Empty lists of devices or
  // keywords pass too; only an empty text inside them is refused.
  auto badText = [](const std::string& t) { return t.empty() || t.size() > kMaxTextLength; };
  if (badText(unitId)) return Str("the ad unit id must be 1 to ", kMaxTextLength, " characters");
  if (request.testDevices.size() > kMaxTestDevices) return Str("at most ", kMaxTestDevices, " test devices");
  if (request.keywords.size() > kMaxKeywords) return Str("at most ", kMaxKeywords, " keywords");
  for (const std::string& d : request.testDevices)
    if (badText(d)) return Str("a test device id must be 1 to ", kMaxTextLength, " characters");
  for (const std::string& k : request.keywords)
    if (badText(k)) return Str("a keyword must be 1 to ", kMaxTextLength, " characters");
  return {};
}

void LocalAdNetwork::Load(int id, const AdRequest& request) {
  std::lock_guard<std::mutex> l(_lock);
  auto it = _ads.find(id);
  // One load per ad: a second call, or one after a failure, does nothing and raises no event.
  // Another try needs a new ad from CreateRewardedAd.
  if (it == _ads.end() || it->second.state != Ad::State::Created) return;
  const std::string refused = CheckRequest(it->second.unitId, request);
  EngineLog::Info(Describe(it->second.unitId, request));
  it->second.state = Ad::State::Loading;
  // A developer's device, or the sample unit, gets test ads; the fill setting holds for them too.
  it->second.testAd = !request.testDevices.empty() || it->second.unitId == kSampleRewardedUnit;
  // The outcome is settled here and not when the event fires, so draws follow the order of the
  // calls. A refused request skips the draw and leaves the sequence as it was.
  const bool fails = !refused.empty() || DrawFails();
  if (!refused.empty()) EngineLog::Warning("ad network: request refused: " + refused);
  const std::string why = refused.empty() ? std::string("no ad to fill the request") : "invalid request: " + refused;
  Schedule(_now + _config.loadSeconds, EventOf(
                                           id,
                                           [fails](Ad& a) {
                                             a.state = fails ? Ad::State::Failed : Ad::State::Loaded;
                                             return true;
                                           },
                                           [fails, why](const Listener& l) {
                                             if (fails && l.failedToLoad) l.failedToLoad(why);
                                             if (!fails && l.loaded) l.loaded();
                                           },
                                           false));
}

void LocalAdNetwork::Load(int id) { Load(id, AdRequest{}); }

// The choice is stored and logged, and has no effect on which loads or shows fail. Reset puts it
// back to its default.
void LocalAdNetwork::SetChartboostRestrictDataCollection(bool restrict) {
  std::lock_guard<std::mutex> l(_lock);
  _consent.chartboostRestrictDataCollection = restrict;
  EngineLog::Info(Str("ad network: Chartboost data collection ", restrict ? "restricted" : "not restricted"));
}

void LocalAdNetwork::SetMediatedGdprConsent(bool consent) {
  std::lock_guard<std::mutex> l(_lock);
  _consent.gdprConsent = consent;
  EngineLog::Info(Str("ad network: mediated GDPR consent ", consent ? "given" : "withdrawn"));
}

LocalAdNetwork::MediationConsent LocalAdNetwork::mediationConsent() const {
  std::lock_guard<std::mutex> l(_lock);
  return _consent;
}

bool LocalAdNetwork::IsLoaded(int id) const {
  std::lock_guard<std::mutex> l(_lock);
  auto it = _ads.find(id);
  return it != _ads.end() && it->second.state == Ad::State::Loaded;
}

void LocalAdNetwork::Show(int id) {
  std::lock_guard<std::mutex> l(_lock);
  auto it = _ads.find(id);
  if (it == _ads.end()) return;
  Ad& ad = it->second;
  // Failures go through the queue as well, so failedToShow is never called from inside Show, while
  // the lock is held.
  auto failShow = [this, id](const char* why) {
    Schedule(_now, EventOf(
                       id, nullptr,
                       [why](const Listener& l) {
                         if (l.failedToShow) l.failedToShow(why);
                       },
                       true));
  };
  // The state is left alone here: an ad shown too early while Loading reports a failed show and
  // can still finish its load.
  if (ad.state != Ad::State::Loaded) {
    failShow("the ad is not loaded");
    return;
  }
  // A loaded ad faces a second draw at showing. Losing it is final, since a Failed ad can be
  // neither loaded nor shown again.
  if (DrawFails()) {
    ad.state = Ad::State::Failed;
    failShow("the ad could not be shown");
    return;
  }
  ad.state = Ad::State::Showing;
  ad.startedAt = _now;
  // Each event looks at the ad again: a close may have come first.
  Schedule(_now, EventOf(
                     id, [](Ad& a) { return a.state == Ad::State::Showing; },
                     [](const Listener& l) {
                       if (l.opening) l.opening();
                     },
                     true));
  // With adSeconds 30 and closeAfterSeconds 2, an ad shown at 10 earns its reward at 40 and closes
  // at 42. A Close at 20 sets the state to Closed, so both of these events then raise nothing.
  Schedule(_now + _config.adSeconds, EventOf(
                                         id,
                                         [](Ad& a) {
                                           if (a.state != Ad::State::Showing) return false;
                                           a.rewardEarned = true;
                                           return true;
                                         },
                                         [](const Listener& l) {
                                           if (l.userEarnedReward) l.userEarnedReward();
                                         },
                                         true));
  Schedule(_now + _config.adSeconds + _config.closeAfterSeconds, EventOf(
                                                                     id,
                                                                     [](Ad& a) {
                                                                       if (a.state != Ad::State::Showing) return false;
                                                                       a.state = Ad::State::Closed;
                                                                       return true;
                                                                     },
                                                                     [](const Listener& l) {
                                                                       if (l.closed) l.closed();
                                                                     },
                                                                     true));
}

void LocalAdNetwork::Close(int id) {
  std::lock_guard<std::mutex> l(_lock);
  auto it = _ads.find(id);
  if (it == _ads.end() || it->second.state != Ad::State::Showing) return;
  it->second.state = Ad::State::Closed;
  // No state check is needed, as the state is already Closed. The close queued by Show now finds
  // that state and stays silent, so the listener hears of the close once.
  Schedule(_now, EventOf(
                     id, nullptr,
                     [](const Listener& l) {
                       if (l.closed) l.closed();
                     },
                     true));
}

bool LocalAdNetwork::showing(Showing& out) const {
  std::lock_guard<std::mutex> l(_lock);
  for (const auto& [id, ad] : _ads)
    if (ad.state == Ad::State::Showing) {
      // The current clock goes out with the start and end times, all read under one lock, so the
      // time left can be worked out from matching values.
      out = {id, ad.startedAt, ad.startedAt + _config.adSeconds, ad.rewardEarned, ad.testAd, _now};
      return true;
    }
  return false;
}

// Returns once no due event is left or running, including those that listeners add for the current
// time. It must not be called from a listener: it would wait for _busy, which clears only after
// that listener returns.
void LocalAdNetwork::Advance(double now) {
  std::unique_lock<std::mutex> l(_lock);
  _now = now;
  auto due = [this] {
    return std::any_of(_events.begin(), _events.end(), [this](const Event& e) { return e.at <= _now; });
  };
  if (!due() && !_busy) return;
  _wake.notify_all();
  _caughtUp.wait(l, [&] { return !_busy && !due(); });
}

void LocalAdNetwork::Reset() {
  std::unique_lock<std::mutex> l(_lock);
  // Lets a running event finish before its ad is cleared, so this must not be called from a
  // listener either. Settings, the draw sequence and the id counter are kept, so an old id does
  // not match an ad made later.
  _caughtUp.wait(l, [&] { return !_busy; });
  _events.clear();
  _ads.clear();
  _initialized = false;
  _consent = {};
  _now = 0;
}

// Runs an event's effect; a failure inside it becomes the ad's failure
// event (an unsuccessful outcome for whoever asked), never a dead worker.
void LocalAdNetwork::Raise(const std::function<void()>& f, const std::function<void(const std::string&)>& onError) {
  // An empty function is allowed, so callers may pass callbacks that were never set.
  if (!f) return;
  try {
    f();
  } catch (const std::exception& e) {
    EngineLog::Error(std::string("ad network: an event failed: ") + e.what());
    if (onError) onError(e.what());
  } catch (...) {
    EngineLog::Error("ad network: an event failed");
    if (onError) onError("unknown failure");
  }
}

void LocalAdNetwork::Work() {
  std::unique_lock<std::mutex> l(_lock);
  for (;;) {
    _wake.wait(l, [this] {
      return _stop || std::any_of(_events.begin(), _events.end(), [this](const Event& e) { return e.at <= _now; });
    });
    if (_stop) return;
    // The earliest due event first; ties in the order they were asked for.
    auto next = std::min_element(_events.begin(), _events.end(), [this](const Event& a, const Event& b) {
      // At time 5, events at 5 (order 2), 3 (order 7) and 5 (order 1) run as 3, then order 1, then
      // order 2. The wait above ensures that at least one is due.
      const bool ad = a.at <= _now, bd = b.at <= _now;
      if (ad != bd) return ad;
      return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    std::function<void()> raise = std::move(next->raise);
    _events.erase(next);
    // Set under the same lock as the erase; otherwise Advance could see an empty queue and return
    // while the event is still running.
    _busy = true;
    l.unlock();
    raise();
    l.lock();
    _busy = false;
    // Advance tests its condition again after each event and goes on waiting while others are due.
    _caughtUp.notify_all();
  }
}

}  // namespace qm
