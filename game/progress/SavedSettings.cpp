/*
 * Keeps the player's stored state (balance, distances, unlocks, worn items, mission seed, timers,
 * switches) in a preference store, with a copy in fields for most of it. Start() calls
 * ReadAllSettings(), which repairs or replaces values that are out of range before the fields take
 * them; Update() then rebooks the daily missions whenever their time has passed. The setters shown
 * write and save to the store and, where a field mirrors the value, update it too, so a value
 * changed directly in the store is not seen by the fields. Mission completion and lives are tied
 * to the day's seed: drawing a new seed makes the old marks stale without clearing them. Telemetry
 * events go through one analytics client, whose opt-in follows the stored approval.
 */
#include "game/progress/SavedSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "game/ExecutionOrder.h"
#include "game/progress/Log.h"
#include "game/progress/StoredDateTime.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/AdvertisingId.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/Services.h"

namespace qm {

namespace {

// Indexed by the integer value of the Telemetry enum, so the order here must follow the enum's. A
// name inserted in the middle without the same change there shifts the names after it onto the
// wrong events.
constexpr std::array<std::string_view, 19> kTelemetryNames = {
    "SessionTimeSeconds",
    "PlaysPerSession",
    "Distance",
    "Claim2XDiamonds",
    "ClaimProgressReward",
    "ChestUpgradeToEpic",
    "ChestUpgradeToLegendary",
    "Earn250InShop",
    "UnlockAssetWithAd",
    "EquipBackpack",
    "EquipCostume",
    "NavigateTo",
    "ReplenishLives",
    "ClaimMissionReward",
    "MissionSuccess",
    "MissionFail",
    "PushNotificationPopup",
    "IncreaseNumberCostumesUnlocked",
    "IncreaseNumberBackpacksUnlocked",
};

// Truncation toward zero that stays defined for any float.
int TruncToInt(double v) {
  // NaN is the one value that differs from itself, and it gives 0. The range is tested before the
  // cast, because converting an out-of-range floating value to int is undefined in C++. So 12.9
  // gives 12, -12.9 gives -12 and 1e12 gives 2147483647.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(std::trunc(v));
}

// Counters stop at the top of their range instead of wrapping to negative.
int32_t Saturated(int64_t v) {
  // Callers do the addition in 64 bits and narrow the sum here. A counter at 2147483647 plus 1
  // arrives intact as 2147483648 and comes back as 2147483647.
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Both the lives a new mission day starts with and the upper limit for stored or newly set lives.
constexpr int kFullLives = 3;
// Highest seed accepted from the store, one below the upper argument NewMissionSeed() draws with.
// The completion and lives marks share the limit because they hold copies of a seed.
constexpr int kMaxMissionSeed = 999999;

}  // namespace

// A value outside the table gives an empty name instead of reading past its end.
std::string_view SavedSettings::TelemetryName(Telemetry t) {
  auto i = static_cast<int32_t>(t);
  return i >= 0 && i < static_cast<int32_t>(kTelemetryNames.size()) ? kTelemetryNames[static_cast<size_t>(i)]
                                                                    : std::string_view{};
}

// Opens a batch on the store for as long as the object lives. The setters called meanwhile still
// call Save() themselves, but inside the batch.
SavedSettings::Transaction::Transaction(SavedSettings& settings) : _settings(settings) {
  _settings.Store().BeginBatch();
}
// Closing the batch in the destructor covers early returns and exceptions as well. The object must
// be a named local: an unnamed temporary would end the batch on the same line.
SavedSettings::Transaction::~Transaction() { _settings.Store().EndBatch(); }

// The accessors below all reach the store through here, so `services` has to be set before the
// first setting is read or written.
PreferenceStore& SavedSettings::Store() const {
  Require(services, "services");
  return services->prefs();
}

// ---------------------------------------------------------------- accessors

bool SavedSettings::GetBoolSetting(const std::string& key, bool def) const {
  // For a stored key only 1 means true: a stored 2 reads as false, whatever the default is. The
  // default counts only when the key is missing.
  return Store().HasKey(key) ? Store().GetInt(key, 0) == 1 : def;
}

// Like the other setters of this group, it saves at once and returns the value, so a caller can
// store it and update a field in one expression.
bool SavedSettings::SetBoolSetting(const std::string& key, bool val) {
  Store().SetInt(key, val ? 1 : 0);
  Store().Save();
  return val;
}

int SavedSettings::GetIntSetting(const std::string& key, int def) const { return Store().GetInt(key, def); }

int SavedSettings::SetIntSetting(const std::string& key, int val) {
  Store().SetInt(key, val);
  Store().Save();
  return val;
}

float SavedSettings::GetFloatSetting(const std::string& key, float def) const { return Store().GetFloat(key, def); }

float SavedSettings::SetFloatSetting(const std::string& key, float val) {
  Store().SetFloat(key, val);
  Store().Save();
  return val;
}

// With forceSave a missing key is written with the default, so later reads get the same text back.
// That matters for defaults computed from the current time, which would otherwise move on with
// each read.
std::string SavedSettings::GetStringSetting(const std::string& key, const std::string& def, bool forceSave) {
  if (Store().HasKey(key)) return Store().GetString(key, def);
  if (forceSave) return SetStringSetting(key, def);
  return def;
}

std::string SavedSettings::SetStringSetting(const std::string& key, const std::string& val) {
  Store().SetString(key, val);
  Store().Save();
  return val;
}

// ---------------------------------------------------------------- lifecycle

int SavedSettings::executionOrder() const { return ExecutionOrder::SavedSettings; }

// The stored values are read before _isStarted is set, because Update() acts on the mission time
// as soon as the flag is true.
void SavedSettings::Start() {
  std::weak_ptr<bool> alive = _alive;
  // The answer may come after this object is gone. The callback holds only a weak pointer to
  // _alive and touches `this` only while that pointer can still be locked.
  const bool asked = AdvertisingId::RequestAdvertisingIdentifierAsync(
      scene(), [this, alive](const std::string& id, bool, const std::string&) {
        if (alive.lock()) advertisingId = id;
      });
  // When the request was not taken up, a placeholder text stands in for the identifier.
  if (!asked) advertisingId = "not available";
  _sessionStartTime = scene().time().unscaledTime();
  ReadAllSettings();
  _isStarted = true;
}

void SavedSettings::Update() {
  if (!_isStarted) return;
  // The missions come back once a day, at the same local time; after a long
  // absence every missed day is caught up in one step (and one save).
  const double until = TimeUntilMissionRefresh();
  // An overdue time gives a negative value, and the whole days late plus one are added. At 25
  // hours late, -until is 90000, floor(90000 / 86400) + 1 is 2, and the new time lies 23 hours
  // ahead. At exactly 0 the result is 1 day. The cap at the int range comes before the cast, for a
  // stored date that lies extremely far back.
  if (until <= 0.0) {
    const double missed = std::floor(-until / 86400.0) + 1.0;
    const int days = static_cast<int>(std::min(missed, static_cast<double>(std::numeric_limits<int32_t>::max())));
    // This also draws one new seed, however many days were missed. The days are added to the
    // booked time and not to the current one, so the hour of the refresh does not drift.
    SetNextDailyMissionsRegenDateTime(StoredDateTime::AddLocalDays(NextDailyMissionsRegenDateTime(), days));
  }
}

void SavedSettings::OnApplicationPause(bool paused) {
  // On return to the foreground the client is connected again, but not before Start() has read the
  // stored approval.
  if (_isStarted && !paused) ConnectAnalytics();
  const float t = scene().time().unscaledTime();
  if (paused) {
    // A session runs from start or resume to the next pause. Its length goes out in whole seconds,
    // cut off and not rounded: 59.8 is sent as 59.
    TelemetryEvent(Telemetry::SessionTimeSeconds, TruncToInt(static_cast<double>(t - _sessionStartTime)));
    TelemetryEvent(Telemetry::PlaysPerSession, _sessionAttemptCount);
  } else {
    // Resuming opens a new session, so the time spent in the background is not counted and the
    // attempts start from 0.
    _sessionStartTime = t;
    _sessionAttemptCount = 0;
  }
}

// ---------------------------------------------------------------- start-up read

// A stored count that cannot be one (below `lo`) is replaced by the default,
// with a warning that names the key.
int SavedSettings::ReadCount(const char* key, int lo) {
  // A missing key reads as 0, which passes when `lo` is 0, and nothing is written. A stored -5 is
  // replaced by 0 in the store too, so the warning does not come back at the next start.
  const int v = GetIntSetting(key, 0);
  if (v >= lo) return v;
  Log::warn(Str("stored \"", key, "\" (", v, ") is below ", lo, "; 0 is used"));
  return SetIntSetting(key, 0);
}

// A stored distance or time: a finite number >= 0, else 0 with a warning.
float SavedSettings::ReadAmount(const char* key) {
  // The isfinite test catches NaN and infinity, which would otherwise stay in a running total for
  // good, since adding a distance to either does not make it finite again.
  const float v = GetFloatSetting(key, 0.0f);
  if (std::isfinite(v) && v >= 0) return v;
  Log::warn(Str("stored \"", key, "\" (", v, ") is not a finite number >= 0; 0 is used"));
  return SetFloatSetting(key, 0.0f);
}

// A stored switch: 1 or 0, else the default with a warning.
bool SavedSettings::ReadSwitch(const char* key, bool def) {
  // A missing key returns the default without storing it, so a player who never touched the switch
  // keeps following the default in the code.
  if (!Store().HasKey(key)) return def;
  const int v = GetIntSetting(key, def ? 1 : 0);
  if (v == 0 || v == 1) return v == 1;
  Log::warn(Str("stored \"", key, "\" (", v, ") is not 0 or 1; ", def ? 1 : 0, " is used"));
  return SetBoolSetting(key, def);
}

// Both bounds are inclusive. An out-of-range value is overwritten with the default, while a
// missing key stays missing.
int SavedSettings::ReadIntIn(const std::string& key, int lo, int hi, int def) {
  if (!Store().HasKey(key)) return def;
  const int v = GetIntSetting(key, def);
  if (v >= lo && v <= hi) return v;
  Log::warn(Str("stored \"", key, "\" (", v, ") is not in [", lo, ", ", hi, "]; ", def, " is used"));
  return SetIntSetting(key, def);
}

// First makes sure the text is readable, then limits how far ahead it may lie. A time exactly at
// `latest` is kept. Without the limit, a time booked while the device's clock was wrong could hold
// back a reward for months.
std::string SavedSettings::ReadDateTimeUntil(const char* key, const DateTime& def, const DateTime& latest) {
  const std::string text = ReadDateTimeSetting(key, def);
  const auto t = StoredDateTime::Decode(text);
  if (t && !(latest < *t)) return text;
  Log::warn(Str("stored date-time \"", key, "\" (", t ? t->ToString() : text, ") is later than the game ever books (",
                latest.ToString(), "); it is replaced by ", def.ToString()));
  return SetStringSetting(key, StoredDateTime::Encode(def));
}

// Deletes stored values whose type is not the one the game keeps under that key, so the reads that
// follow see a missing key and fall back to their defaults. A new setting read at start-up needs
// its row in this table to get the same treatment.
void SavedSettings::DropWrongTypes() {
  using T = PreferenceStore::Type;
  static constexpr std::pair<const char*, T> kTypes[] = {
      {Keys::AudioMuteMusic, T::Int},
      {Keys::AudioMuteSfx, T::Int},
      {Keys::CurrentCostume, T::Text},
      {Keys::CurrentBackpack, T::Text},
      {Keys::GDPRAccept, T::Int},
      {Keys::CoinBalance, T::Int},
      {Keys::BestDistance, T::Float},
      {Keys::AttemptCount, T::Int},
      {Keys::PlayTime, T::Float},
      {Keys::TotalDistance, T::Float},
      {Keys::UnlockTargetDistIndex, T::Int},
      {Keys::DailyRewardDelayIndex, T::Int},
      {Keys::UnlockTargetDistProgress, T::Int},
      {Keys::NextDailyUnlockDateTime, T::Text},
      {Keys::NextDailyMissionsRegenDateTime, T::Text},
      {Keys::NotificationSetForDailyMissionsRegenDateTime, T::Text},
      {Keys::ChestsUnlocked, T::Int},
      {Keys::DailyMissionSeed, T::Int},
      {Keys::EasyMissionCompletionMark, T::Int},
      {Keys::MediumMissionCompletionMark, T::Int},
      {Keys::HardMissionCompletionMark, T::Int},
      {Keys::LivesScopeMark, T::Int},
      {Keys::MissionLives, T::Int},
      {Keys::NotificationsAllowed, T::Int},
      {Keys::GhostEnabled, T::Int},
      {Keys::ReduceMotion, T::Int},
      {Keys::PendingChestDiamonds, T::Int},
      {Keys::RewardOutfitOffered, T::Int},
  };
  // Indexed by the integer value of the store's Type enum, so the order has to follow it.
  static constexpr const char* kNames[] = {"an int", "a float", "a text"};
  auto expect = [this](const std::string& key, T type) {
    const auto t = Store().TypeOf(key);
    // A key that is not stored has no type, and there is nothing to drop.
    if (!t || *t == type) return;
    Log::warn(Str("stored \"", key, "\" is ", kNames[static_cast<int>(*t)], " where the game keeps ",
                  kNames[static_cast<int>(type)], "; its default is used"));
    Store().DeleteKey(key);
  };
  for (const auto& [key, type] : kTypes) expect(key, type);
  // rfind with position 0 can match only at the very start, which makes it a prefix test. These
  // keys end in an item's id, so they cannot be listed in the table.
  for (const std::string& key : Store().Keys())
    if (key.rfind(Keys::UnlockPrefix, 0) == 0 || key.rfind(Keys::AdUnlockCountPrefix, 0) == 0) expect(key, T::Int);
  Store().Save();
}

std::string SavedSettings::ReadDateTimeSetting(const char* key, const DateTime& def) {
  // The default is stored when the key is missing, which fixes a default such as "a minute from
  // now" at its first read.
  std::string text = GetStringSetting(key, StoredDateTime::Encode(def), true);
  if (StoredDateTime::Decode(text)) return text;
  Log::warn(Str("stored date-time \"", key, "\" is not readable ('", text, "'); it is replaced by ", def.ToString()));
  return SetStringSetting(key, StoredDateTime::Encode(def));
}

// The order matters. Wrong types go first, so that the later reads meet the types they expect. The
// unlock flags are repaired before the unlock set is built from them, and the balance and the
// distance target are read before the interrupted chest and outfit are settled, because settling
// changes those same fields.
void SavedSettings::ReadAllSettings() {
  DropWrongTypes();
  // Unlock flags are 0 or 1; ad-view counts are never negative.
  for (const std::string& key : Store().Keys()) {
    // The results are dropped on purpose: the calls are made for the repair. A flag of 7 becomes 0
    // in the store, so the item reads as locked below.
    if (key.rfind(Keys::UnlockPrefix, 0) == 0) ReadIntIn(key, 0, 1, 0);
    if (key.rfind(Keys::AdUnlockCountPrefix, 0) == 0) ReadIntIn(key, 0, std::numeric_limits<int32_t>::max(), 0);
  }
  // The set is rebuilt from the catalogue. Items that are unlocked from the start are in it
  // whatever their stored flag says, so locking one with LockAsset() lasts only until the next
  // read.
  _unlocks.clear();
  if (shopInventory) {
    for (const Backpack& b : shopInventory->backpacks) {
      // The first initially unlocked item in catalogue order becomes the default, so reordering
      // the catalogue can change what a new player wears.
      if (_defaultBackpack.empty() && b.InitiallyUnlocked) _defaultBackpack = b.Uid;
      if (b.InitiallyUnlocked || GetIntSetting(Keys::UnlockPrefix + b.Uid, 0) == 1) _unlocks.insert(b.Uid);
    }
    for (const Costume& c : shopInventory->costumes) {
      if (_defaultCostume.empty() && c.InitiallyUnlocked) _defaultCostume = c.Uid;
      if (c.InitiallyUnlocked || GetIntSetting(Keys::UnlockPrefix + c.Uid, 0) == 1) _unlocks.insert(c.Uid);
    }
  } else {
    Log::err("the settings store has no catalogue: nothing can be worn or unlocked");
  }

  _audioMuteMusic = ReadSwitch(Keys::AudioMuteMusic, false);
  _audioMuteSfx = ReadSwitch(Keys::AudioMuteSfx, false);

  _currentCostume = GetStringSetting(Keys::CurrentCostume, _defaultCostume);
  _currentBackpack = GetStringSetting(Keys::CurrentBackpack, _defaultBackpack);
  // An id the catalogue no longer has would leave the player undressed; wear
  // the default instead, and keep the stored id as it is.
  if (shopInventory && !CostumeById(_currentCostume) && !_defaultCostume.empty()) {
    Log::warn(Str("worn costume '", _currentCostume, "' is not in the catalogue; wearing '", _defaultCostume, "'"));
    // Only the field changes. If the id is in the catalogue again at a later start, the player
    // wears that costume again, unless another was chosen meanwhile.
    _currentCostume = _defaultCostume;
  }
  if (shopInventory && !BackpackById(_currentBackpack) && !_defaultBackpack.empty()) {
    Log::warn(Str("worn backpack '", _currentBackpack, "' is not in the catalogue; wearing '", _defaultBackpack, "'"));
    _currentBackpack = _defaultBackpack;
  }

  _hasGdprApproval = ReadSwitch(Keys::GDPRAccept, false);
  _coinBalance = ReadCount(Keys::CoinBalance, 0);
  _bestDistance = ReadAmount(Keys::BestDistance);
  _attemptCount = ReadCount(Keys::AttemptCount, 0);
  _playTime = ReadAmount(Keys::PlayTime);
  _totalDistance = ReadAmount(Keys::TotalDistance);
  _currentUnlockTargetDistanceIdx = ReadCount(Keys::UnlockTargetDistIndex, 0);
  _currentDailyRewardDelayIdx = ReadCount(Keys::DailyRewardDelayIndex, 0);
  _currentUnlockTargetDistanceProgress = ReadCount(Keys::UnlockTargetDistProgress, 0);

  // The chest is never booked further ahead than its longest delay, and the
  // missions come back within a day (an hour more for a clock change).
  _nextDailyUnlockDateTime = ReadDateTimeUntil(Keys::NextDailyUnlockDateTime, Clock::Now().AddSeconds(60),
                                               Clock::Now().AddSeconds(std::max(60, maxChestDelaySeconds) + 60.0));
  // Without a stored time the missions are due at once, and Update() books the next day. A time
  // more than 25 hours ahead, say 30, is replaced by the current one.
  _nextDailyMissionsRegenDateTime =
      ReadDateTimeUntil(Keys::NextDailyMissionsRegenDateTime, Clock::Now(), Clock::Now().AddSeconds(25 * 3600.0));
  _notificationSetForDailyMissionsRegenDateTime =
      ReadDateTimeSetting(Keys::NotificationSetForDailyMissionsRegenDateTime, Clock::Now());

  _chestsUnlocked = ReadCount(Keys::ChestsUnlocked, 0);

  // Always drawn: it re-seeds the shared random source as a side effect.
  const int fresh = NewMissionSeed();
  _dailyMissionSeed = Store().HasKey(Keys::DailyMissionSeed) ? GetIntSetting(Keys::DailyMissionSeed, fresh) : fresh;
  // 0 is the "no mark" of the completion marks: a stored 0 would read every
  // mission as done, so it is drawn afresh like a missing seed.
  if (_dailyMissionSeed <= 0 || _dailyMissionSeed > kMaxMissionSeed) {
    if (Store().HasKey(Keys::DailyMissionSeed))
      Log::warn(Str("stored \"", Keys::DailyMissionSeed, "\" (", _dailyMissionSeed, ") is not a seed in [1, ",
                    kMaxMissionSeed, "]; a new one is drawn"));
    // The drawn seed is stored, so the replacement is made once and the day's missions stay the
    // same after a restart.
    _dailyMissionSeed = SetIntSetting(Keys::DailyMissionSeed, fresh);
  }

  // Marks hold a seed or 0.
  _easyMissionCompletionMark = ReadIntIn(Keys::EasyMissionCompletionMark, 0, kMaxMissionSeed, 0);
  _mediumMissionCompletionMark = ReadIntIn(Keys::MediumMissionCompletionMark, 0, kMaxMissionSeed, 0);
  _hardMissionCompletionMark = ReadIntIn(Keys::HardMissionCompletionMark, 0, kMaxMissionSeed, 0);
  _livesScopeMark = ReadIntIn(Keys::LivesScopeMark, 0, kMaxMissionSeed, 0);
  _notificationsAllowed = ReadSwitch(Keys::NotificationsAllowed, false);
  _ghostEnabled = ReadSwitch(Keys::GhostEnabled, true);
  _reduceMotion = ReadSwitch(Keys::ReduceMotion, false);
  // A chest's diamonds that were won but had not flown when the game
  // stopped: the player's now.
  if (const int pending = ReadIntIn(Keys::PendingChestDiamonds, 0, 1000000, 0); pending > 0) {
    Log::warn(Str("the ", pending, " diamonds of a chest opened before the game stopped are credited"));
    // The pending amount is cleared first and credited second. The batch ties the two together,
    // since a stop between separate saves would lose the diamonds.
    SavedSettings::Transaction together(*this);
    SetIntSetting(Keys::PendingChestDiamonds, 0);
    AdjustCoinBalance(pending);
  }
  // The game stopped on the reward outfit's panel: neither claimed nor let
  // go. It ends as LOSE IT does, never harsher.
  if (ReadSwitch(Keys::RewardOutfitOffered, false)) {
    Log::warn(
        "the reward outfit on offer when the game stopped is let go, as LOSE IT does: the distance target "
        "steps back");
    // Works from the target index read further up. Run before that read, it would step back from
    // the wrong index, and the read would then pick up the result.
    LetRewardOutfitGo();
  }
  _livesMission = GetIntSetting(Keys::MissionLives, kFullLives);
  // A missing key has already given full lives. A stored 5 or -1 is replaced by 3, while 0 is
  // valid and means none are left.
  if (_livesMission < 0 || _livesMission > kFullLives) {
    Log::warn(Str("stored \"", Keys::MissionLives, "\" (", _livesMission, ") is not a number of lives; ", kFullLives,
                  " is used"));
    _livesMission = SetIntSetting(Keys::MissionLives, kFullLives);
  }

  // Comes after the approval has been read, because the choice between opting in and out depends
  // on it.
  ConnectAnalytics();
}

// ---------------------------------------------------------------- diamonds, distances, counters

bool SavedSettings::AdjustCoinBalance(int amt) {
  // Read from the store, not the field: the store is the balance.
  const int64_t n = static_cast<int64_t>(GetIntSetting(Keys::CoinBalance, 0)) + amt;
  // A withdrawal larger than the balance is refused whole: 100 with -150 gives -50, so nothing is
  // stored and false comes back. Callers that spend diamonds must look at the result before
  // handing anything over.
  if (n < 0) return false;
  if (n > std::numeric_limits<int32_t>::max()) {
    Log::warn(Str("diamond balance cannot hold ", n, "; the adjustment of ", amt, " is refused"));
    return false;
  }
  // The value fits in 32 bits here, since both ends were tested on the 64-bit sum.
  _coinBalance = static_cast<int32_t>(n);
  SetIntSetting(Keys::CoinBalance, _coinBalance);
  return true;
}

void SavedSettings::SetBestDistance(float metres) {
  // Nothing is compared with the old best, so the caller decides whether this is a record. The
  // leaderboard receives whole metres: 1234.8 is stored as it is and reported as 1234.
  _bestDistance = metres;
  SetFloatSetting(Keys::BestDistance, metres);
  if (leaderboard.OnNewHighScore) leaderboard.OnNewHighScore(TruncToInt(metres));
}

void SavedSettings::SetTotalDistance(float metres) {
  SetFloatSetting(Keys::TotalDistance, metres);
  _totalDistance = metres;
}

void SavedSettings::SetPlayTime(float seconds) {
  SetFloatSetting(Keys::PlayTime, seconds);
  _playTime = seconds;
}

void SavedSettings::RecordDistance(float distanceLastGame) {
  // The event carries whole metres while the total keeps the fraction: a run of 57.9 is reported
  // as 57 and adds 57.9.
  TelemetryEvent(Telemetry::Distance, TruncToInt(distanceLastGame));
  SetTotalDistance(TotalDistance() + distanceLastGame);
}

void SavedSettings::IncAttempts() {
  _attemptCount = Saturated(static_cast<int64_t>(_attemptCount) + 1);
  // The session's count lives only in memory and restarts on resume. The overall count is the one
  // that is stored.
  _sessionAttemptCount = Saturated(static_cast<int64_t>(_sessionAttemptCount) + 1);
  SetIntSetting(Keys::AttemptCount, _attemptCount);
}

void SavedSettings::IncChestsOpened() {
  _chestsUnlocked = Saturated(static_cast<int64_t>(_chestsUnlocked) + 1);
  SetIntSetting(Keys::ChestsUnlocked, _chestsUnlocked);
}

// ---------------------------------------------------------------- worn items

void SavedSettings::SetCurrentCostume(const std::string& uid) {
  // An empty id is ignored and the current costume stays on. EquipDefaults() relies on this when
  // the catalogue offers no default. Whether the id exists or is unlocked is not tested here.
  if (uid.empty()) return;
  SetStringSetting(Keys::CurrentCostume, uid);
  _currentCostume = uid;
}

void SavedSettings::SetCurrentBackpack(const std::string& uid) {
  if (uid.empty()) return;
  SetStringSetting(Keys::CurrentBackpack, uid);
  _currentBackpack = uid;
}

void SavedSettings::EquipDefaults() {
  SetCurrentCostume(_defaultCostume);
  SetCurrentBackpack(_defaultBackpack);
}

// ---------------------------------------------------------------- switches

void SavedSettings::SetGdprAccept(bool accept) {
  SetBoolSetting(Keys::GDPRAccept, accept);
  // The new answer is in place before the listener runs and before the client is opted in or out.
  _hasGdprApproval = accept;
  if (game.OnGdprChanged) game.OnGdprChanged();
  ConnectAnalytics();
}

void SavedSettings::SetAudioMuteMusic(bool mute) {
  SetBoolSetting(Keys::AudioMuteMusic, mute);
  _audioMuteMusic = mute;
  // Takes effect at once through the callbacks, either of which may be unset. The old value is not
  // compared, so unmuting twice calls PlayMusic twice.
  if (mute) {
    if (game.StopMusic) game.StopMusic();
  } else if (game.PlayMusic) {
    game.PlayMusic();
  }
}

void SavedSettings::SetPendingChestDiamonds(int amount) {
  // A negative amount is stored as 0. Whatever is still stored here at the next start is credited
  // to the balance by ReadAllSettings(), so it has to be set back to 0 once the diamonds have been
  // paid.
  _pendingChestDiamonds = SetIntSetting(Keys::PendingChestDiamonds, std::max(0, amount));
}

void SavedSettings::SetRewardOutfitOffered(bool offered) {
  // The flag must be cleared once the offer is settled: if it is still set at the next start, the
  // outfit counts as let go and the distance target steps back.
  SetBoolSetting(Keys::RewardOutfitOffered, offered);
  _rewardOutfitOffered = offered;
}

void SavedSettings::LetRewardOutfitGo() {
  // Progress, index and flag change in one batch, because a flag that survived the step back would
  // cause a second step at the next start. Index 4 with progress 70 becomes index 3 with progress
  // 0, and index 0 stays at 0.
  Transaction together(*this);
  SetCurrentUnlockTargetDistanceProgress(0);
  SetCurrentUnlockTargetDistanceIdx(std::max(0, CurrentUnlockTargetDistanceIdx() - 1));
  SetRewardOutfitOffered(false);
}

void SavedSettings::SetReduceMotion(bool on) {
  SetBoolSetting(Keys::ReduceMotion, on);
  _reduceMotion = on;
}

void SavedSettings::SetGhostEnabled(bool on) {
  SetBoolSetting(Keys::GhostEnabled, on);
  _ghostEnabled = on;
}

void SavedSettings::SetNotificationsAllowed(bool allowed) {
  SetBoolSetting(Keys::NotificationsAllowed, allowed);
  _notificationsAllowed = allowed;
}

void SavedSettings::SetAudioMuteSfx(bool mute) {
  SetBoolSetting(Keys::AudioMuteSfx, mute);
  _audioMuteSfx = mute;
}

void SavedSettings::SetCurrentUnlockTargetDistanceIdx(int v) {
  // The value is stored as given, without a range check. A negative one would be replaced by 0
  // only at the next start, so callers keep it at 0 or above, as LetRewardOutfitGo() does.
  SetIntSetting(Keys::UnlockTargetDistIndex, v);
  _currentUnlockTargetDistanceIdx = v;
}

void SavedSettings::SetCurrentDailyRewardDelayIdx(int v) {
  SetIntSetting(Keys::DailyRewardDelayIndex, v);
  _currentDailyRewardDelayIdx = v;
}

void SavedSettings::SetCurrentUnlockTargetDistanceProgress(int v) {
  SetIntSetting(Keys::UnlockTargetDistProgress, v);
  _currentUnlockTargetDistanceProgress = v;
}

// ---------------------------------------------------------------- unlock set and catalogue

bool SavedSettings::IsUnlockedAsset(const std::string& guid) const { return _unlocks.find(guid) != _unlocks.end(); }

void SavedSettings::UnlockAsset(const std::string& guid) {
  // Taken before the insert below, after which the item would always count as already unlocked and
  // no event would be sent.
  const bool wasUnlocked = IsUnlockedAsset(guid);
  SetIntSetting(Keys::UnlockPrefix + guid, 1);
  _unlocks.insert(guid);
  // Unlocking an item again rewrites its flag but sends no event.
  if (wasUnlocked || !shopInventory) return;
  // An id that is not a backpack is counted as a costume. The number sent is the total unlocked
  // after this change, including the items that are unlocked from the start.
  if (BackpackById(guid)) {
    int n = 0;
    for (const Backpack& b : shopInventory->backpacks) n += IsUnlockedAsset(b.Uid) ? 1 : 0;
    TelemetryEvent(Telemetry::IncreaseNumberBackpacksUnlocked, n);
  } else {
    int n = 0;
    for (const Costume& c : shopInventory->costumes) n += IsUnlockedAsset(c.Uid) ? 1 : 0;
    TelemetryEvent(Telemetry::IncreaseNumberCostumesUnlocked, n);
  }
}

void SavedSettings::LockAsset(const std::string& guid) {
  // The flag is set to 0 and the key is kept. The worn item is not changed, even if it is the one
  // being locked.
  SetIntSetting(Keys::UnlockPrefix + guid, 0);
  _unlocks.erase(guid);
}

void SavedSettings::UnlockAllAssets() {
  // Items unlocked from the start are skipped, as they need no flag. The others go through
  // UnlockAsset(), so each one newly unlocked sends its own event with a rising count.
  if (!shopInventory) return;
  for (const Backpack& b : shopInventory->backpacks)
    if (!b.InitiallyUnlocked) UnlockAsset(b.Uid);
  for (const Costume& c : shopInventory->costumes)
    if (!c.InitiallyUnlocked) UnlockAsset(c.Uid);
}

void SavedSettings::LockAllAssets() {
  if (!shopInventory) return;
  for (const Backpack& b : shopInventory->backpacks)
    if (!b.InitiallyUnlocked) LockAsset(b.Uid);
  for (const Costume& c : shopInventory->costumes)
    if (!c.InitiallyUnlocked) LockAsset(c.Uid);
}

const Costume* SavedSettings::CostumeById(std::string_view guid) const {
  return shopInventory ? shopInventory->FindCostume(guid) : nullptr;
}

const Backpack* SavedSettings::BackpackById(std::string_view guid) const {
  return shopInventory ? shopInventory->FindBackpack(guid) : nullptr;
}

const Costume* SavedSettings::RandomUnlockableCostume(bool fixedCostOnly) const {
  if (!shopInventory) return nullptr;
  // The first test admits an item to the draw, the second tells whether the player already has it.
  // With fixedCostOnly, only costumes sold for a fixed number of diamonds are admitted. The draw
  // uses the scene's shared random source and so advances it.
  return ShopInventory::DrawLocked(
      scene().random(), shopInventory->costumes,
      [&](const Costume& c) { return !fixedCostOnly || c.UnlockMode == Costume::UnlockOptions::FixedDiamondCost; },
      [&](const Costume& c) { return IsUnlockedAsset(c.Uid); });
}

const Backpack* SavedSettings::RandomUnlockableBackpack(bool fixedCostOnly) const {
  if (!shopInventory) return nullptr;
  return ShopInventory::DrawLocked(
      scene().random(), shopInventory->backpacks,
      [&](const Backpack& b) { return !fixedCostOnly || b.UnlockMode == Backpack::UnlockOptions::FixedDiamondCost; },
      [&](const Backpack& b) { return IsUnlockedAsset(b.Uid); });
}

int SavedSettings::AssetUnlockAdWatchCount(const std::string& guid) const {
  return GetIntSetting(Keys::AdUnlockCountPrefix + guid, 0);
}

int SavedSettings::AssetUnlockAdWatchCountIncrement(const std::string& guid) {
  // Stays at the top of the range instead of turning negative, which ReadAllSettings() would reset
  // to 0 at the next start.
  const int n = Saturated(static_cast<int64_t>(AssetUnlockAdWatchCount(guid)) + 1);
  return SetIntSetting(Keys::AdUnlockCountPrefix + guid, n);
}

// ---------------------------------------------------------------- timers

DateTime SavedSettings::NextDailyUnlockDateTime() const {
  // Text that is empty or unreadable gives a minute from now, worked out anew on each call.
  if (!_nextDailyUnlockDateTime.empty())
    if (auto t = StoredDateTime::Decode(_nextDailyUnlockDateTime)) return *t;
  return Clock::Now().AddSeconds(60);
}

void SavedSettings::SetNextDailyUnlockDateTime(const DateTime& t) {
  _nextDailyUnlockDateTime = SetStringSetting(Keys::NextDailyUnlockDateTime, StoredDateTime::Encode(t));
}

DateTime SavedSettings::NextDailyMissionsRegenDateTime() const {
  if (!_nextDailyMissionsRegenDateTime.empty())
    if (auto t = StoredDateTime::Decode(_nextDailyMissionsRegenDateTime)) return *t;
  // The fallback is the current time, so a missing date makes the missions due and not locked.
  return Clock::Now();
}

// Starts a new mission day. With the new seed the three completion marks no longer match, and
// MissionLives() refills the lives on its next call, so neither has to be reset here.
void SavedSettings::SetNextDailyMissionsRegenDateTime(const DateTime& t) {
  const std::string text = StoredDateTime::Encode(t);
  const int seed = NewMissionSeed();
  // The new time and its seed commit together: a kill in between would
  // otherwise keep yesterday's missions for a whole day.
  Store().SetString(Keys::NextDailyMissionsRegenDateTime, text);
  Store().SetInt(Keys::DailyMissionSeed, seed);
  // A single save after both writes. The setters above would save after each one and leave a
  // moment with the new time and the old seed on disk.
  Store().Save();
  _nextDailyMissionsRegenDateTime = text;
  _dailyMissionSeed = seed;
}

double SavedSettings::TimeUntilMissionRefresh() const {
  // Positive while the refresh lies ahead, 0 or negative once it is due: 3600 means an hour to go,
  // -3600 an hour late.
  return NextDailyMissionsRegenDateTime().SecondsSince(Clock::Now());
}

bool SavedSettings::NeedSetDailyMissionNotification() const {
  // Compares the stored texts: the refresh time a notification was last set for against the one
  // booked now. Booking a different time makes them differ, which asks for a new notification
  // until MarkDailyMissionNotificationSet() copies the text.
  return _notificationSetForDailyMissionsRegenDateTime != _nextDailyMissionsRegenDateTime;
}

void SavedSettings::MarkDailyMissionNotificationSet() {
  _notificationSetForDailyMissionsRegenDateTime =
      SetStringSetting(Keys::NotificationSetForDailyMissionsRegenDateTime, _nextDailyMissionsRegenDateTime);
}

// Draws a new seed at once. The time is then already due, so the next Update() books the following
// day and draws a seed again. From then on the refresh comes at the hour of this reset.
void SavedSettings::ResetMissions() { SetNextDailyMissionsRegenDateTime(Clock::Now()); }

// ---------------------------------------------------------------- missions

int SavedSettings::NewMissionSeed() {
  Random& random = scene().random();
  Random::KeepLaunchSequence keep(random);
  const int ms = Clock::Now().millisecond();
  const int day = Clock::Now().dayOfYear();
  // The seed mixes the millisecond with the day of the year: 250 ms on day 200 gives 50000. The
  // largest product, 999 * 366, fits easily in an int. The loop below keeps drawing from this
  // state instead of seeding again, as the same seed would bring the same 0.
  random.InitState(ms * day);
  int seed = random.Range(0, 1000000);
  // 0 is the "never" of every completion and lives mark: a day with seed 0
  // would read all three missions as done.
  while (seed == 0) seed = random.Range(0, 1000000);
  return seed;
}

int SavedSettings::MissionLives() {
  // The lives belong to the seed they were last refilled for. With the mark at 1200 and the day's
  // seed at 5731, the mark becomes 5731 and the lives go back to 3; later calls that day return
  // what is left.
  if (_livesScopeMark == _dailyMissionSeed) return _livesMission;
  _livesScopeMark = SetIntSetting(Keys::LivesScopeMark, _dailyMissionSeed);
  _livesMission = SetIntSetting(Keys::MissionLives, kFullLives);
  return kFullLives;
}

void SavedSettings::SetMissionLives(int lives) {
  // Leaves the lives mark alone. On a new day MissionLives() has to be called first, or its refill
  // will overwrite the number set here.
  _livesMission = SetIntSetting(Keys::MissionLives, std::clamp(lives, 0, kFullLives));
}

void SavedSettings::SetCompletionMark(int& mark, const char* key, bool done) {
  // Done is stored as the day's seed and not as a flag, so a mark expires by itself when the next
  // seed is drawn. 0 can stand for "not done" because NewMissionSeed() never returns it.
  mark = SetIntSetting(key, done ? _dailyMissionSeed : 0);
}

void SavedSettings::SetEasyMissionCompleted(bool done) {
  SetCompletionMark(_easyMissionCompletionMark, Keys::EasyMissionCompletionMark, done);
}
void SavedSettings::SetMediumMissionCompleted(bool done) {
  SetCompletionMark(_mediumMissionCompletionMark, Keys::MediumMissionCompletionMark, done);
}
void SavedSettings::SetHardMissionCompleted(bool done) {
  SetCompletionMark(_hardMissionCompletionMark, Keys::HardMissionCompletionMark, done);
}

bool SavedSettings::AllMissionsComplete() const {
  // Comparing the other two marks with the easy one is enough, since that one has just been
  // matched to the day's seed.
  return _easyMissionCompletionMark == _dailyMissionSeed &&
         _mediumMissionCompletionMark == _easyMissionCompletionMark &&
         _hardMissionCompletionMark == _easyMissionCompletionMark;
}

// ---------------------------------------------------------------- analytics

AnalyticsClient* SavedSettings::analytics() const { return services ? services->analyticsIfMade() : nullptr; }

void SavedSettings::ConnectAnalytics() {
  Require(services, "services");
  AnalyticsClient& client = services->analytics(tenjinApiKey);
  // The player's choice is applied before Connect(), so that it is already in force when the
  // connection is made. Each call applies it afresh, which is why a changed approval only needs
  // another call.
  if (GdprAccept()) {
    client.OptIn();
  } else {
    client.OptOut();
  }
  client.Connect();
}

void SavedSettings::TelemetryEvent(Telemetry name) {
  // An event can come before anything else has connected, so the first one makes the client and
  // applies the stored approval.
  if (!analytics()) ConnectAnalytics();
  analytics()->SendEvent(std::string(TelemetryName(name)));
}

void SavedSettings::TelemetryEvent(Telemetry name, const std::string& payload) {
  if (!analytics()) ConnectAnalytics();
  analytics()->SendEvent(std::string(TelemetryName(name)), payload);
}

// Sends the number as decimal text through the overload above, so 42 arrives as "42".
void SavedSettings::TelemetryEvent(Telemetry name, int val) { TelemetryEvent(name, std::to_string(val)); }

}  // namespace qm
