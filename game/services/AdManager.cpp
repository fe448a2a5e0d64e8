#include "game/services/AdManager.h"

#include "platform/core/Application.h"

#include <algorithm>

#include "game/progress/SavedSettings.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Scene.h"
#include "platform/services/LocalAdNetwork.h"

namespace qm {

namespace {
constexpr float kClosedDelay = 0.75f;  // the closed state is processed this long after the last frame
constexpr float kRetryLoadSeconds = 5.0f;

// The initiators for which RetryFetch asks for a new ad; for the others, None included, it does
// nothing.
bool RetriesAfter(InitiatorHandle i) {
  switch (i) {
    case InitiatorHandle::Earn250CostumeButton:
    case InitiatorHandle::Earn250BackpackButton:
    case InitiatorHandle::Claim2xDiamondsButton:
    case InitiatorHandle::ClaimUnlockableRewardCostume:
    case InitiatorHandle::UnlockCostumeInShop:
    case InitiatorHandle::UnlockBackpackInShop:
    case InitiatorHandle::UpgradeChestToEpic:
    case InitiatorHandle::UpgradeChestToLegendary:
    case InitiatorHandle::ReplenishMissionLives: return true;
    default: return false;
  }
}
}  // namespace

void AdManager::Start() {
  Require(settings, "settings");
  Require(network, "network");
  _isShowingAd = false;
}

void AdManager::OnDestroy() {
  // Lifts the pause only if this component set it; otherwise audio would stay paused after an ad
  // is cut short by its removal.
  if (_pausedAudio) AudioListener::SetPause(false);
}

bool AdManager::IsRewardVideoAvailable() const {
  std::lock_guard<std::mutex> l(_inbox->lock);
  return _rewardedAd != 0 && _inbox->rewardAdIsLoaded;
}

// On refusal the requester hears of its failure inside this call, before false is returned. After
// true, the outcome comes later, from Update.
bool AdManager::WatchVideoForReward(IRewardAdCallback* cb, InitiatorHandle initiator, const std::string& payload) {
  const bool ok = settings->GdprAccept() && !_rewardCallback && _rewardedAd != 0 && network->IsLoaded(_rewardedAd);
  if (!ok) {
    if (cb) cb->OnRewardUnsuccessful(initiator, payload);
    return false;
  }
  _callbackInitiator = initiator;
  _callbackPayload = payload;
  _rewardCallback = cb;
  {
    // Reset before Show, so events of this ad meet fresh state: a rewardEarned left from the last
    // ad would make an early close skip RewardFail.
    std::lock_guard<std::mutex> l(_inbox->lock);
    _inbox->pendingInitiator = initiator;
    _inbox->rewardEarned = false;
    _inbox->rewardAdIsLoaded = false;
  }
  network->Show(_rewardedAd);
  _isShowingAd = true;
  return true;
}

void AdManager::CloseShownAd() {
  if (_isShowingAd && network) network->Close(_rewardedAd);
}

void AdManager::Forget(IRewardAdCallback* cb) {
  // The comparison keeps one requester from dropping the outcome another is waiting for.
  if (_rewardCallback == cb) _rewardCallback = nullptr;
}

// ---- listeners: the network's thread; they queue and set flags only ----

void AdManager::Inbox::Queue(CallbackRequestType type, bool afterCloseDelay) {
  std::lock_guard<std::mutex> l(lock);
  // A delayed request takes the time Update last stamped: stamped at 10 s, it is due from 10.75 s.
  // A time of 0 is due at the next pass.
  requests.push_back({type, afterCloseDelay ? nextDeferedCbTime : 0.0f});
}

void AdManager::Inbox::SetLoaded(bool loaded, bool failed) {
  std::lock_guard<std::mutex> l(lock);
  rewardAdIsLoaded = loaded;
  if (failed) loadFailed = true;
}

void AdManager::Inbox::Fetch() {
  std::lock_guard<std::mutex> l(lock);
  needRequestRewardAd = true;
}

void AdManager::OnAdLoaded() {
  _inbox->SetLoaded(network && _rewardedAd != 0 && network->IsLoaded(_rewardedAd), false);
}
void AdManager::RewardSuccess() { _inbox->Queue(CallbackRequestType::RewardSuccess, false); }
void AdManager::RewardFail() { _inbox->Queue(CallbackRequestType::RewardFail, false); }
void AdManager::OnAdClosed() { _inbox->Queue(CallbackRequestType::AdClosed, true); }
void AdManager::ForceFetchRewardVideo() { _inbox->Fetch(); }

void AdManager::RetryFetch() {
  std::lock_guard<std::mutex> l(_inbox->lock);
  // Update resets pendingInitiator to None when it handles an outcome, so a call after that asks
  // for nothing.
  if (RetriesAfter(_inbox->pendingInitiator)) _inbox->needRequestRewardAd = true;
}

// ---- the game's thread ----

std::string AdManager::UnitFor(bool developmentBuild, bool useTestPlacements, const std::string& editorUnit) {
  return developmentBuild && useTestPlacements ? LocalAdNetwork::kSampleRewardedUnit : editorUnit;
}

std::string AdManager::AdmobUnitEarn250() const {
  return UnitFor(Application::isDevelopmentBuild(), UseTestPlacementsInDev, adUnitEarn250);
}

LocalAdNetwork::AdRequest AdManager::CreateAdRequest(const std::string& keyword) const {
  LocalAdNetwork::AdRequestBuilder builder;
  const size_t use =
      limtNumberOfTestDevices <= 0 ? 0 : std::min(static_cast<size_t>(limtNumberOfTestDevices), testDevices.size());
  for (size_t i = 0; i < use; ++i) builder.AddTestDevice(testDevices[i]);
  return builder.AddKeyword(keyword).TagForChildDirectedTreatment(false).Build();
}

// Once the network is up, the mediated networks hear the player's consent,
// and hear again whenever it changes: data collection is restricted while
// consent is withdrawn.
void AdManager::PassConsent() {
  if (!network->initialized()) return;
  const int consent = settings->GdprAccept() ? 1 : 0;
  if (consent == _consentPassed) return;
  _consentPassed = consent;
  network->SetMediatedGdprConsent(consent == 1);
  network->SetChartboostRestrictDataCollection(consent == 0);
}

bool AdManager::Initialize() {
  // Update calls this each frame until it succeeds, so consent given later is still picked up.
  if (!settings->GdprAccept()) return false;
  _isInitialised = true;
  // A weak pointer, so the network's callback does not keep the inbox alive once its other holders
  // are gone.
  std::weak_ptr<Inbox> inbox = _inbox;
  network->Initialize([inbox] {
    if (auto box = inbox.lock()) {
      std::lock_guard<std::mutex> l(box->lock);
      box->needRequestRewardAd = true;
    }
  });
  return true;
}

void AdManager::RequestVideoRewardAd() {
  {
    std::lock_guard<std::mutex> l(_inbox->lock);
    _inbox->needRequestRewardAd = false;
    _inbox->rewardAdIsLoaded = false;
  }
  // The listeners hold the inbox, not this component: an event that comes
  // after the component has gone changes nothing.
  std::shared_ptr<Inbox> box = _inbox;
  LocalAdNetwork* net = network;
  LocalAdNetwork::Listener l;
  auto self = std::make_shared<int>(0);
  l.loaded = [box, net, self] { box->SetLoaded(net->IsLoaded(*self), false); };
  l.failedToLoad = [box](const std::string&) { box->SetLoaded(false, true); };
  l.opening = [] {};
  // A show that fails releases the requester and asks for a fresh ad.
  l.failedToShow = [box](const std::string&) {
    box->Queue(CallbackRequestType::RewardFail, false);
    box->Queue(CallbackRequestType::AdClosed, false);
    box->Fetch();
  };
  l.userEarnedReward = [box] {
    {
      std::lock_guard<std::mutex> g(box->lock);
      box->rewardEarned = true;
    }
    box->Queue(CallbackRequestType::RewardSuccess, false);
  };
  // Closed: without the reward the requester hears of its failure; the
  // closed state waits 0.75 s; a new ad is asked for.
  l.closed = [box] {
    bool earned;
    {
      std::lock_guard<std::mutex> g(box->lock);
      earned = box->rewardEarned;
    }
    if (!earned) box->Queue(CallbackRequestType::RewardFail, false);
    box->Queue(CallbackRequestType::AdClosed, true);
    box->Fetch();
  };
  _rewardedAd = network->CreateRewardedAd(AdmobUnitEarn250(), l);
  *self = _rewardedAd;
  network->Load(_rewardedAd, CreateAdRequest("Earn250"));
}

void AdManager::Update() {
  const float now = scene().time().time();
  {
    std::lock_guard<std::mutex> l(_inbox->lock);
    _inbox->nextDeferedCbTime = now + kClosedDelay;
  }
  if (_isShowingAd != _pausedAudio) {
    AudioListener::SetPause(_isShowingAd);
    _pausedAudio = _isShowingAd;
  }
  // The ads' clock is game time that stands still while the window is
  // hidden or without focus: an ad nobody watches neither counts down nor
  // pays, and goes on when the player is back.
  const double t = scene().time().timeAsDouble();
  if (_lastGameTime < 0)
    _adClock = t;
  else if (Application::focused() && !Application::paused())
    _adClock += t - _lastGameTime;
  _lastGameTime = t;
  // The network raises what is due by now, on its own thread, before this returns.
  network->Advance(_adClock);
  if (!_isInitialised && !Initialize()) return;
  PassConsent();

  // The due requests, taken out under the lock and acted on outside it.
  CallbackRequest due[16];
  size_t count = 0;
  bool request = false;
  {
    std::lock_guard<std::mutex> l(_inbox->lock);
    auto& q = _inbox->requests;
    for (size_t i = 0; i < q.size();) {
      if (q[i].atTime <= now && count < 16) {
        due[count++] = q[i];
        q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    // A load that found no ad is tried again a little later.
    if (_inbox->loadFailed) {
      _inbox->loadFailed = false;
      _retryLoadAt = now + kRetryLoadSeconds;
    }
    if (_retryLoadAt >= 0 && now >= _retryLoadAt) {
      _retryLoadAt = -1;
      _inbox->needRequestRewardAd = true;
    }
    request = _inbox->needRequestRewardAd;
  }
  for (size_t i = 0; i < count; ++i) {
    switch (due[i].type) {
      case CallbackRequestType::AdClosed:
        _callbackInitiator = InitiatorHandle::None;
        _callbackPayload.clear();
        _isShowingAd = false;
        break;
      case CallbackRequestType::RewardSuccess:
      case CallbackRequestType::RewardFail: {
        IRewardAdCallback* cb = _rewardCallback;
        const InitiatorHandle initiator = _callbackInitiator;
        const std::string payload = _callbackPayload;
        _rewardCallback = nullptr;
        _callbackPayload.clear();
        _callbackInitiator = InitiatorHandle::None;
        {
          std::lock_guard<std::mutex> l(_inbox->lock);
          _inbox->pendingInitiator = InitiatorHandle::None;
        }
        if (cb) {
          if (due[i].type == CallbackRequestType::RewardSuccess)
            cb->OnRewardSuccessful(initiator, payload);
          else
            cb->OnRewardUnsuccessful(initiator, payload);
        }
        break;
      }
    }
  }
  if (request) RequestVideoRewardAd();
}

}  // namespace qm
