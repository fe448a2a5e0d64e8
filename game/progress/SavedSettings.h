#pragma once
// The player's progress and settings between launches. Every value lives in
// the preference store under a fixed key, is read once at start into a field
// and is written through, followed at once by a save, whenever it changes, so
// nothing needs flushing on pause or kill. Also: the daily chest and mission
// timers, the mission seed, lives and completion marks, the draw of a locked
// item, per-item ad-watch counts and the analytics events.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "game/catalogue/ShopInventory.h"
#include "platform/core/Clock.h"
#include "platform/core/Component.h"

namespace qm {

class AnalyticsClient;
class PreferenceStore;
class Services;

class SavedSettings : public Component {
 public:
  // Analytics event names; sent under the member's name exactly.
  enum class Telemetry : int32_t {
    SessionTimeSeconds = 0,
    PlaysPerSession = 1,
    Distance = 2,
    Claim2XDiamonds = 3,
    ClaimProgressReward = 4,
    ChestUpgradeToEpic = 5,
    ChestUpgradeToLegendary = 6,
    Earn250InShop = 7,
    UnlockAssetWithAd = 8,
    EquipBackpack = 9,
    EquipCostume = 10,
    NavigateTo = 11,
    ReplenishLives = 12,
    ClaimMissionReward = 13,
    MissionSuccess = 14,
    MissionFail = 15,
    PushNotificationPopup = 16,
    IncreaseNumberCostumesUnlocked = 17,
    IncreaseNumberBackpacksUnlocked = 18,
  };
  static std::string_view TelemetryName(Telemetry t);

  // The game controller's side of consent and music. The scene builder wires
  // these to GameController::OnGdprChanged / PlayMusic / StopMusic.
  struct GameHooks {
    std::function<void()> OnGdprChanged;
    std::function<void()> PlayMusic;
    std::function<void()> StopMusic;
  };
  // The leaderboard's side: LeaderboardManager::OnNewHighScore(int).
  struct LeaderboardHooks {
    std::function<void(int)> OnNewHighScore;
  };

  // Editor-set.
  // The store every value lives in and the analytics client (always wired).
  Services* services = nullptr;
  const ShopInventory* shopInventory = nullptr;
  GameHooks game;
  LeaderboardHooks leaderboard;
  std::string tenjinApiKey;

  // The platform advertising identifier once it has arrived, or "not available".
  std::string advertisingId;

  // ---- lifecycle ----
  int executionOrder() const override;
  void Start() override;
  void Update() override;
  // The app went to the background (true) or came back (false); the window
  // layer calls this.
  void OnApplicationPause(bool paused);

  // ---- start-up read ----
  void ReadAllSettings();
  bool isStarted() const { return _isStarted; }

  // ---- diamonds, distances, counters ----
  int CoinBalance() const { return _coinBalance; }
  bool AdjustCoinBalance(int amt);
  float BestDistance() const { return _bestDistance; }
  void SetBestDistance(float metres);
  float TotalDistance() const { return _totalDistance; }
  void SetTotalDistance(float metres);
  float PlayTime() const { return _playTime; }
  void SetPlayTime(float seconds);
  void RecordDistance(float distanceLastGame);
  int AttemptCount() const { return _attemptCount; }
  void IncAttempts();
  int ChestsOpened() const { return _chestsUnlocked; }
  void IncChestsOpened();

  // ---- worn items ----
  const std::string& CurrentCostume() const { return _currentCostume; }
  void SetCurrentCostume(const std::string& uid);
  const std::string& CurrentBackpack() const { return _currentBackpack; }
  void SetCurrentBackpack(const std::string& uid);
  void EquipDefaults();
  const std::string& defaultCostume() const { return _defaultCostume; }
  const std::string& defaultBackpack() const { return _defaultBackpack; }

  // ---- switches ----
  bool GdprAccept() const { return _hasGdprApproval; }
  void SetGdprAccept(bool accept);
  bool AudioMuteMusic() const { return _audioMuteMusic; }
  void SetAudioMuteMusic(bool mute);
  bool AudioMuteSfx() const { return _audioMuteSfx; }
  void SetAudioMuteSfx(bool mute);
  // Diamonds won from a chest that have not yet flown to the balance.
  int PendingChestDiamonds() const { return _pendingChestDiamonds; }
  void SetPendingChestDiamonds(int amount);
  // A distance reward outfit is on offer on its panel: set with the death
  // that drew it and cleared by its claim or loss. Still set at a start (the
  // game stopped on the panel), it is let go as LOSE IT would.
  bool RewardOutfitOffered() const { return _rewardOutfitOffered; }
  void SetRewardOutfitOffered(bool offered);
  // LOSE IT's effect on the distance target: the advance made at the death
  // is undone, and the progress is 0; the offer is over. One commit.
  void LetRewardOutfitGo();
  // The player's answer to the reminders prompt: false until it was yes.
  bool NotificationsAllowed() const { return _notificationsAllowed; }
  void SetNotificationsAllowed(bool allowed);
  // The day's best attempt shown beside the player in a mission (on unless switched off).
  bool GhostEnabled() const { return _ghostEnabled; }
  void SetGhostEnabled(bool on);
  // Shakes, camera rolls and full-screen flashes turned down (off unless switched on).
  bool ReduceMotion() const { return _reduceMotion; }
  void SetReduceMotion(bool on);
  // A replay's mission course: the day's seed as the record has it, for
  // this session only (nothing is stored).
  void UseMissionSeed(int seed) { _dailyMissionSeed = seed; }

  // ---- unlock-distance progress and chest delays ----
  int CurrentUnlockTargetDistanceIdx() const { return _currentUnlockTargetDistanceIdx; }
  void SetCurrentUnlockTargetDistanceIdx(int v);
  int CurrentDailyRewardDelayIdx() const { return _currentDailyRewardDelayIdx; }
  void SetCurrentDailyRewardDelayIdx(int v);
  int CurrentUnlockTargetDistanceProgress() const { return _currentUnlockTargetDistanceProgress; }
  void SetCurrentUnlockTargetDistanceProgress(int v);

  // ---- the unlock set and the catalogue ----
  bool IsUnlockedAsset(const std::string& guid) const;
  void UnlockAsset(const std::string& guid);
  void LockAsset(const std::string& guid);
  void UnlockAllAssets();
  void LockAllAssets();
  const std::set<std::string, std::less<>>& unlocks() const { return _unlocks; }
  const Costume* CostumeById(std::string_view guid) const;
  const Backpack* BackpackById(std::string_view guid) const;
  const Costume* RandomUnlockableCostume(bool fixedCostOnly) const;
  const Backpack* RandomUnlockableBackpack(bool fixedCostOnly) const;
  int AssetUnlockAdWatchCount(const std::string& guid) const;
  int AssetUnlockAdWatchCountIncrement(const std::string& guid);

  // ---- timers ----
  DateTime NextDailyUnlockDateTime() const;
  void SetNextDailyUnlockDateTime(const DateTime& t);
  DateTime NextDailyMissionsRegenDateTime() const;
  // Seconds until the missions regenerate; negative once due.
  double TimeUntilMissionRefresh() const;
  bool NeedSetDailyMissionNotification() const;
  void MarkDailyMissionNotificationSet();
  void ResetMissions();

  // ---- missions ----
  float MissionSeed() const { return static_cast<float>(_dailyMissionSeed); }
  int missionSeedInt() const { return _dailyMissionSeed; }
  int MissionLives();
  void SetMissionLives(int lives);
  bool EasyMissionCompleted() const { return _easyMissionCompletionMark == _dailyMissionSeed; }
  void SetEasyMissionCompleted(bool done);
  bool MediumMissionCompleted() const { return _mediumMissionCompletionMark == _dailyMissionSeed; }
  void SetMediumMissionCompleted(bool done);
  bool HardMissionCompleted() const { return _hardMissionCompletionMark == _dailyMissionSeed; }
  void SetHardMissionCompleted(bool done);
  bool AllMissionsComplete() const;

  // ---- analytics ----
  void TelemetryEvent(Telemetry name);
  void TelemetryEvent(Telemetry name, const std::string& payload);
  void TelemetryEvent(Telemetry name, int val);
  // The game's analytics client (null until the first connect).
  AnalyticsClient* analytics() const;
  int sessionAttemptCount() const { return _sessionAttemptCount; }
  float sessionStartTime() const { return _sessionStartTime; }

  // Every setter called while one of these lives commits with the others,
  // in one transaction, when the outermost one ends.
  class Transaction {
   public:
    explicit Transaction(SavedSettings& settings);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    SavedSettings& _settings;
  };

  // ---- typed accessors over the game's preference store ----
  bool GetBoolSetting(const std::string& key, bool def) const;
  bool SetBoolSetting(const std::string& key, bool val);
  int GetIntSetting(const std::string& key, int def) const;
  int SetIntSetting(const std::string& key, int val);
  float GetFloatSetting(const std::string& key, float def) const;
  float SetFloatSetting(const std::string& key, float val);
  std::string GetStringSetting(const std::string& key, const std::string& def, bool forceSave = false);
  std::string SetStringSetting(const std::string& key, const std::string& val);

  // The stored keys, spelled as the store holds them.
  struct Keys {
    static constexpr const char* UnlockPrefix = "unlock_";
    static constexpr const char* AdUnlockCountPrefix = "adunlock_count_";
    static constexpr const char* AudioMuteMusic = "AudioMuteMusic";
    static constexpr const char* AudioMuteSfx = "AudioMuteSfx";
    static constexpr const char* CurrentCostume = "CurrentCostume";
    static constexpr const char* CurrentBackpack = "CurrentBackpack";
    static constexpr const char* GDPRAccept = "GDPRAccept";
    static constexpr const char* CoinBalance = "CoinBalance";
    static constexpr const char* BestDistance = "BestDistance";
    static constexpr const char* AttemptCount = "AttemptCount";
    static constexpr const char* PlayTime = "PlayTime";
    static constexpr const char* TotalDistance = "TotalDistance";
    static constexpr const char* UnlockTargetDistIndex = "UnlockTargetDistIndex";
    static constexpr const char* DailyRewardDelayIndex = "DailyRewardDelayIndex";
    static constexpr const char* UnlockTargetDistProgress = "UnlockTargetDistProgress";
    static constexpr const char* NextDailyUnlockDateTime = "NextDailyUnlockDateTime";
    static constexpr const char* NextDailyMissionsRegenDateTime = "NextDailyMissionsRegenDateTime";
    static constexpr const char* NotificationSetForDailyMissionsRegenDateTime =
        "NotificationSetForDailyMissionsRegenDateTime";
    static constexpr const char* ChestsUnlocked = "ChestsUnlocked";
    static constexpr const char* DailyMissionSeed = "DailyMissionSeed";
    static constexpr const char* EasyMissionCompletionMark = "EasyMissionCompletionMark";
    static constexpr const char* MediumMissionCompletionMark = "MediumMissionCompletionMark";
    static constexpr const char* HardMissionCompletionMark = "HardMissionCompletionMark";
    static constexpr const char* LivesScopeMark = "LivesScopeMark";
    static constexpr const char* MissionLives = "MissionLives";
    static constexpr const char* NotificationsAllowed = "NotificationsAllowed";
    static constexpr const char* GhostEnabled = "GhostEnabled";
    static constexpr const char* ReduceMotion = "ReduceMotion";
    static constexpr const char* PendingChestDiamonds = "PendingChestDiamonds";
    static constexpr const char* RewardOutfitOffered = "RewardOutfitOffered";
  };

  // The longest wait for a chest the game can book (its longest delay); a
  // stored chest time further ahead cannot be right.
  int maxChestDelaySeconds = 86400;

 private:
  PreferenceStore& Store() const;
  void SetNextDailyMissionsRegenDateTime(const DateTime& t);
  int NewMissionSeed();
  void ConnectAnalytics();
  void SetCompletionMark(int& mark, const char* key, bool done);
  // The start-up read of one date-time key: absent or unreadable, the
  // default is stored (an unreadable text is reported first).
  std::string ReadDateTimeSetting(const char* key, const DateTime& def);
  // The start-up read of values that must make sense: a count >= lo, a
  // finite amount >= 0, a switch of 0 or 1; anything else is replaced by
  // the default (and stored so), with a warning naming the key.
  int ReadCount(const char* key, int lo);
  float ReadAmount(const char* key);
  bool ReadSwitch(const char* key, bool def);
  // A stored int in [lo, hi]; anything else is replaced by `def` (stored so), with a warning.
  int ReadIntIn(const std::string& key, int lo, int hi, int def);
  // A stored date-time no later than `latest`; a later one is replaced by `def`.
  std::string ReadDateTimeUntil(const char* key, const DateTime& def, const DateTime& latest);
  // Drops every stored value kept as another type than the game keeps it
  // under that key, with a warning: its default is then read.
  void DropWrongTypes();

  bool _audioMuteMusic = false;
  bool _audioMuteSfx = false;
  bool _hasGdprApproval = false;
  bool _notificationsAllowed = false;
  bool _ghostEnabled = true;
  bool _reduceMotion = false;
  int32_t _pendingChestDiamonds = 0;
  bool _rewardOutfitOffered = false;
  std::string _currentCostume;
  std::string _currentBackpack;
  int32_t _coinBalance = 0;
  int32_t _attemptCount = 0;
  float _playTime = 0;
  float _totalDistance = 0;
  int32_t _currentUnlockTargetDistanceIdx = 0;
  int32_t _currentDailyRewardDelayIdx = 0;
  int32_t _currentUnlockTargetDistanceProgress = 0;
  std::string _nextDailyUnlockDateTime;
  float _bestDistance = 0;
  std::string _nextDailyMissionsRegenDateTime;
  std::string _notificationSetForDailyMissionsRegenDateTime;
  int32_t _dailyMissionSeed = 0;
  std::set<std::string, std::less<>> _unlocks;
  std::string _defaultCostume;
  std::string _defaultBackpack;
  bool _isStarted = false;
  float _sessionStartTime = 0;
  int32_t _sessionAttemptCount = 0;
  int32_t _chestsUnlocked = 0;
  int32_t _easyMissionCompletionMark = 0;
  int32_t _mediumMissionCompletionMark = 0;
  int32_t _hardMissionCompletionMark = 0;
  int32_t _livesScopeMark = 0;
  int32_t _livesMission = 3;
  // Lets a late advertising-id answer find out that this component is gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qm
