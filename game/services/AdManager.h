#pragma once
// Rewarded ads for every bonus the game pays with one: the one component that
// talks to the ad network. It initialises the network once consent is given,
// keeps one rewarded ad loaded, shows it on request, and hands the outcome to
// whoever asked on a later frame, through IRewardAdCallback, tagged with the
// initiator and a payload. The network's events arrive on its own thread and
// are only queued here, under a lock; everything they cause happens in the
// per-frame step. Game audio is paused while an ad is on screen.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/services/LocalAdNetwork.h"

namespace qm {

class SavedSettings;

// Who asked for an ad; passed back unchanged with the outcome.
enum class InitiatorHandle : int32_t {
  None = 0,
  Earn250CostumeButton = 1,
  Earn250BackpackButton = 2,
  GameOverInterstitial = 3,
  Claim2xDiamondsButton = 4,
  ClaimUnlockableRewardCostume = 5,
  ClaimMissionReward = 6,
  UnlockCostumeInShop = 7,
  UnlockBackpackInShop = 8,
  UpgradeChestToEpic = 9,
  UpgradeChestToLegendary = 10,
  ReplenishMissionLives = 11,
};

class IRewardAdCallback {
 public:
  virtual void OnRewardSuccessful(InitiatorHandle initiator, const std::string& payload) = 0;
  virtual void OnRewardUnsuccessful(InitiatorHandle initiator, const std::string& payload) = 0;

 protected:
  ~IRewardAdCallback() = default;
};

class AdManager : public Component {
 public:
  enum class CallbackRequestType : int32_t { RewardSuccess = 0, RewardFail = 1, AdClosed = 2 };
  struct CallbackRequest {
    CallbackRequestType type;
    float atTime;  // game time from which it may be processed; 0: the next step
  };

  // Editor-set.
  SavedSettings* settings = nullptr;  // required
  std::string adUnitEarn250 = "quillmere-rewarded";
  // Device ids registered as test devices in every request: the first
  // limtNumberOfTestDevices of them (none at 0 or less, all past the end).
  std::vector<std::string> testDevices;
  int32_t limtNumberOfTestDevices = 0;
  // Development builds ask for the network's sample unit when set.
  static constexpr bool UseTestPlacementsInDev = false;
  // The network to talk to (always wired).
  LocalAdNetwork* network = nullptr;

  // The unit asked for: the sample unit in a development build that uses
  // test placements, else the editor-set one.
  static std::string UnitFor(bool developmentBuild, bool useTestPlacements, const std::string& editorUnit);
  std::string AdmobUnitEarn250() const;
  // The request every load carries, with this keyword.
  LocalAdNetwork::AdRequest CreateAdRequest(const std::string& keyword) const;

  bool IsRewardVideoAvailable() const;
  bool IsCurrentlyShowingAd() const { return _isShowingAd; }
  bool WatchVideoForReward(IRewardAdCallback* cb, InitiatorHandle initiator, const std::string& payload);
  // The ad on screen, for its card's close button.
  void CloseShownAd();

  // Listeners of the network's events (called on its thread: they only queue or set flags).
  void OnAdLoaded();
  void RewardSuccess();
  void RewardFail();
  void OnAdClosed();
  void RetryFetch();
  void ForceFetchRewardVideo();

  // A requester that goes away forgets its pending outcome: it is never called.
  void Forget(IRewardAdCallback* cb);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  double _adClock = 0;        // the ad network's clock (see Update)
  double _lastGameTime = -1;  // game time at the last Update, -1 before the first
  bool Initialize();
  void RequestVideoRewardAd();
  void PassConsent();

  // What the network's thread may touch, behind one lock; shared with the
  // listeners so that a late event never reaches a component that is gone.
  struct Inbox {
    std::mutex lock;
    std::vector<CallbackRequest> requests;
    bool needRequestRewardAd = false;
    bool rewardAdIsLoaded = false;
    bool rewardEarned = false;  // by the ad on screen
    bool loadFailed = false;
    float nextDeferedCbTime = 0;
    InitiatorHandle pendingInitiator = InitiatorHandle::None;  // as RetryFetch reads it

    // Each takes the lock: what the listeners do, and all they do.
    void Queue(CallbackRequestType type, bool afterCloseDelay);
    void SetLoaded(bool loaded, bool failed);
    void Fetch();
  };

  bool _isInitialised = false;
  IRewardAdCallback* _rewardCallback = nullptr;
  int _rewardedAd = 0;
  InitiatorHandle _callbackInitiator = InitiatorHandle::None;
  std::string _callbackPayload;
  bool _isShowingAd = false;
  bool _pausedAudio = false;
  int _consentPassed = -1;  // the consent last handed to the mediated networks; -1: none yet
  float _retryLoadAt = -1;
  std::shared_ptr<Inbox> _inbox = std::make_shared<Inbox>();
};

}  // namespace qm
