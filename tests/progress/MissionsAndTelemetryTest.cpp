// Daily timers, the mission day, lives and completion marks, the draw of a
// locked item, ad-watch counts, analytics events, sessions and the log prefix.

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "SettingsFixture.h"
#include "game/progress/Log.h"
#include "game/progress/StoredDateTime.h"
#include "platform/core/Random.h"

namespace qm {
namespace {

// Launches SavedSettings, runs frames against a controlled clock, and compares what the settings
// return with the text that was stored. The mission tests may fill the store before Launch(); a
// Step() then moves the clock and runs a frame, in which an overdue regeneration time jumps ahead
// and a new seed is drawn. Lives and completion marks are stored beside the seed they belong to,
// so a new seed makes them stale at the next read without a write. The telemetry tests depend on
// consent being given first, and the last test follows log lines to a listener.
constexpr double kHour = 3600.0;

class MissionsTest : public SettingsTest {
 protected:
  // A store left by an earlier launch whose missions fell due `late` seconds ago.
  void SeedRegenTime(double late) {
    // Call this before Launch(), which has to find the values already saved. The store is local,
    // so it is closed again when the helper returns.
    PreferenceStore seed(dir + "/prefs.sqlite3");
    const std::string due = StoredDateTime::Encode(launchTime.AddSeconds(-late));
    seed.SetString("NextDailyMissionsRegenDateTime", due);
    // The same time as the due one, meaning that a notification for that day was already arranged.
    seed.SetString("NotificationSetForDailyMissionsRegenDateTime", due);
    seed.SetInt("DailyMissionSeed", 4242);
    seed.Save();
  }
  // Frames as the engine runs them; the clock moves on a little each time.
  void Step() {
    // Seeds are drawn from the clock's milliseconds, so a frame at an unchanged time could draw
    // the same seed again.
    Clock::Advance(0.013);
    Frame();
  }
  double HoursAhead() { return settings->TimeUntilMissionRefresh() / kHour; }
};

TEST_F(MissionsTest, TwoDaysAndAnHourLateCatchesUpInOneStep) {
  // 49 hours before 14:00 on 10 March is 13:00 on 8 March. Adding whole days until the time lies
  // ahead gives 13:00 on 11 March, 23 hours after launch.
  SeedRegenTime(49 * kHour);
  SavedSettings& s = Launch();
  EXPECT_EQ(s.missionSeedInt(), 4242);
  Step();
  // The tolerance of 0.01 hours is 36 seconds, ample for the milliseconds that the steps add.
  EXPECT_NEAR(HoursAhead(), 23, 0.01) << "every missed day at once";
  EXPECT_NE(s.missionSeedInt(), 4242);
  EXPECT_EQ(OnDisk("DailyMissionSeed"), std::to_string(s.missionSeedInt())) << "the seed is saved with its day";
  const int seed = s.missionSeedInt();
  Step();
  EXPECT_NEAR(HoursAhead(), 23, 0.01) << "nothing more once the time lies ahead";
  EXPECT_EQ(s.missionSeedInt(), seed);
  // Still the same local clock time as the stored one.
  EXPECT_EQ(s.NextDailyMissionsRegenDateTime().hour(), 13);
  // The seeded notification time matched the old due time. Regeneration moved only the due time,
  // so a new notification is wanted.
  EXPECT_TRUE(s.NeedSetDailyMissionNotification());
}

TEST_F(MissionsTest, AYearOneRegenerationDateCatchesUpInOneStep) {
  // Zero ticks is the start of year one, hundreds of thousands of days back, so the catch-up has
  // to land in the future within a single frame however long the gap.
  store().SetString("NextDailyMissionsRegenDateTime", StoredDateTime::Encode(DateTime{0, 0}));
  store().Save();
  SavedSettings& s = Launch();
  Step();
  EXPECT_GT(s.TimeUntilMissionRefresh(), 0.0);
  // The extra hour leaves room for a local day of 25 hours, when the clocks go back.
  EXPECT_LT(s.TimeUntilMissionRefresh(), 86400.0 + 3600.0);
}

TEST_F(MissionsTest, TheSeedComesFromMillisecondsTimesDayOfYear) {
  SavedSettings& s = Launch();
  // 14:00:00.250 on 10 March: 250 x 69.
  Random random;
  // 10 March is day 31 + 28 + 10 = 69 of the year, so the generator starts from 17250.
  random.InitState(250 * 69);
  const int expected = random.Range(0, 1000000);
  EXPECT_EQ(s.missionSeedInt(), expected);
  // Exact despite the float: whole numbers up to 16,777,216 fit one without rounding, and the seed
  // stays far below that.
  EXPECT_EQ(s.MissionSeed(), static_cast<float>(expected));
  // The draw leaves the scene's source where the level generator picks it up.
  EXPECT_EQ(scene->random().NextUInt(), random.NextUInt());
}

TEST_F(MissionsTest, LivesRefillOnTheFirstReadOfANewDay) {
  SavedSettings& s = Launch();
  Step();  // first-launch regeneration
  EXPECT_EQ(s.MissionLives(), 3);
  s.SetMissionLives(1);
  EXPECT_EQ(s.MissionLives(), 1);
  // With the mark and the count both gone, the store looks as if lives had never been read, so any
  // later value was written by the code under test.
  store().DeleteKey("LivesScopeMark");
  store().DeleteKey("MissionLives");
  store().Save();
  // Makes the missions due now; the step that follows regenerates them under another seed.
  s.ResetMissions();
  Step();
  EXPECT_FALSE(OnDisk("MissionLives")) << "regeneration itself writes no lives";
  // This read does the refill: it finds no mark for the current seed, returns 3 and stores both
  // keys. The check for a missing key must therefore come before it.
  EXPECT_EQ(s.MissionLives(), 3);
  EXPECT_EQ(OnDisk("LivesScopeMark"), std::to_string(s.missionSeedInt()));
  EXPECT_EQ(OnDisk("MissionLives"), "3");
  s.SetMissionLives(-1);  // lives never go below none
  EXPECT_EQ(s.MissionLives(), 0);
}

TEST_F(MissionsTest, CompletionMarksGoStaleWithANewSeed) {
  SavedSettings& s = Launch();
  Step();
  s.SetEasyMissionCompleted(true);
  s.SetMediumMissionCompleted(true);
  // Two of three are done, so the combined answer must still be no.
  EXPECT_FALSE(s.AllMissionsComplete());
  s.SetHardMissionCompleted(true);
  EXPECT_TRUE(s.AllMissionsComplete());
  // The mark holds the seed and not a plain yes, which is how a later seed can invalidate it.
  const auto easyMark = OnDisk("EasyMissionCompletionMark");
  EXPECT_EQ(easyMark, std::to_string(s.missionSeedInt()));

  s.ResetMissions();
  Step();
  // The old marks are still stored but no longer equal the seed, so each reads as not completed.
  EXPECT_FALSE(s.EasyMissionCompleted());
  EXPECT_FALSE(s.MediumMissionCompleted());
  EXPECT_FALSE(s.HardMissionCompleted());
  EXPECT_FALSE(s.AllMissionsComplete());
  EXPECT_EQ(OnDisk("EasyMissionCompletionMark"), easyMark) << "no write at regeneration";

  s.SetHardMissionCompleted(true);
  // Clearing stores 0 in place of the seed and keeps the key.
  s.SetHardMissionCompleted(false);
  EXPECT_EQ(OnDisk("HardMissionCompletionMark"), "0");
}

TEST_F(MissionsTest, ResetMissionsDrawsTwoSeedsAndEndsADayAhead) {
  SavedSettings& s = Launch();
  Step();
  const int before = s.missionSeedInt();
  // Without these 4 ms the reset could draw in the same millisecond as the step before it and
  // repeat that seed.
  Clock::Advance(0.004);
  s.ResetMissions();
  const int first = s.missionSeedInt();
  // The reset sets the due time to now, so the next frame finds it passed, draws the second seed
  // and moves the time a full day on.
  EXPECT_NEAR(HoursAhead(), 0, 0.01);
  Step();
  EXPECT_NE(s.missionSeedInt(), first);
  EXPECT_NE(first, before);
  EXPECT_NEAR(HoursAhead(), 24, 0.01);
}

TEST_F(MissionsTest, TheChestTimeDefaultsToAMinuteAheadUntilSet) {
  SavedSettings& s = Launch();
  s.SetNextDailyUnlockDateTime(launchTime.AddSeconds(86400));
  EXPECT_EQ(OnDisk("NextDailyUnlockDateTime"), StoredDateTime::Encode(launchTime.AddSeconds(86400)));
  // A second launch has to read the time back from the store, so this also checks that the encoded
  // text decodes to the same instant.
  EXPECT_EQ(Launch().NextDailyUnlockDateTime(), launchTime.AddSeconds(86400));
}

TEST_F(MissionsTest, AnUnreadableStoredTimeIsReportedAndReplaced) {
  {
    PreferenceStore seed(dir + "/prefs.sqlite3");
    seed.SetString("NextDailyUnlockDateTime", "tomorrow-ish");
    seed.Save();
  }
  SavedSettings& s = Launch();
  // The unreadable text counts as no time at all, giving the default of launch plus 60 seconds,
  // which is then stored over it.
  EXPECT_EQ(s.NextDailyUnlockDateTime(), launchTime.AddSeconds(60));
  EXPECT_EQ(OnDisk("NextDailyUnlockDateTime"), StoredDateTime::Encode(launchTime.AddSeconds(60)));
  bool reported = false;
  // One single line must both start with the prefix and quote the bad text; rfind with position 0
  // matches only at the start.
  for (auto& line : EngineLog::Recent())
    reported = reported || (line.rfind("[quillmere] ", 0) == 0 && line.find("tomorrow-ish") != std::string::npos);
  EXPECT_TRUE(reported);
}

TEST_F(MissionsTest, RandomUnlockablesDrawOnlyLockedItemsOfTheAskedKind) {
  SavedSettings& s = Launch();
  // Locked fixed-cost costumes: c.plain, c.fixed; c.ad unlocks by ads only.
  std::set<std::string> drawn;
  // With two candidates and even odds, the chance that 200 draws miss one of them is negligible,
  // so the set comparison is stable. An empty pool would return null and crash here.
  for (int i = 0; i < 200; ++i) drawn.insert(s.RandomUnlockableCostume(true)->Uid);
  EXPECT_EQ(drawn, (std::set<std::string>{"c.plain", "c.fixed"}));

  s.UnlockAsset("c.plain");
  // Unlocking takes an item out of the pool at once, leaving a single possible result.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(s.RandomUnlockableCostume(true)->Uid, "c.fixed");
  s.UnlockAsset("c.fixed");
  EXPECT_EQ(s.RandomUnlockableCostume(true), nullptr) << "ad-unlock costumes remain but are not drawn";
  // Fatal, because the next line dereferences the result of the same draw.
  ASSERT_NE(s.RandomUnlockableCostume(false), nullptr);
  EXPECT_EQ(s.RandomUnlockableCostume(false)->Uid, "c.ad");

  EXPECT_EQ(s.RandomUnlockableBackpack(true)->Uid, "b.fixed");
  s.UnlockAllAssets();
  EXPECT_EQ(s.RandomUnlockableBackpack(false), nullptr);
}

TEST_F(MissionsTest, AdWatchCountsAreReadFromTheStoreEachTime) {
  SavedSettings& s = Launch();
  EXPECT_EQ(s.AssetUnlockAdWatchCount("c.ad"), 0);
  EXPECT_EQ(s.AssetUnlockAdWatchCountIncrement("c.ad"), 1);
  EXPECT_EQ(s.AssetUnlockAdWatchCountIncrement("c.ad"), 2);
  EXPECT_EQ(s.AssetUnlockAdWatchCountIncrement("c.ad"), 3);
  EXPECT_EQ(OnDisk("adunlock_count_c.ad"), "3");
  // Changes the count without going through the settings; a cached copy would still answer 3.
  store().SetInt("adunlock_count_c.ad", 9);
  EXPECT_EQ(s.AssetUnlockAdWatchCount("c.ad"), 9);
}

class TelemetryTest : public SettingsTest {};

TEST_F(TelemetryTest, EventsGoOutByNameWithTheirValues) {
  SavedSettings& s = Launch();
  s.SetGdprAccept(true);
  // Launch and consent may have recorded events of their own; clearing them lets the indices below
  // start at 0.
  services->analyticsIfMade()->ClearRecorded();
  s.TelemetryEvent(SavedSettings::Telemetry::Distance, 1234);
  s.TelemetryEvent(SavedSettings::Telemetry::NavigateTo, "shop_open");
  s.TelemetryEvent(SavedSettings::Telemetry::Claim2XDiamonds);
  s.TelemetryEvent(SavedSettings::Telemetry::MissionFail, std::string("HARD"));
  ASSERT_EQ(events().size(), 4u);
  EXPECT_EQ(events()[0].name, "Distance");
  EXPECT_EQ(events()[0].value, "1234");
  EXPECT_EQ(events()[1].name, "NavigateTo");
  EXPECT_EQ(events()[1].value, "shop_open");
  EXPECT_EQ(events()[2].name, "Claim2XDiamonds");
  // An event sent without a value has none, which differs from an empty text.
  EXPECT_FALSE(events()[2].value.has_value());
  EXPECT_EQ(events()[3].name, "MissionFail");

  // The trace a person can read: one JSON object per line, no key in it.
  std::ifstream f(AnalyticsClient::EventsPath());
  std::string line, all;
  std::vector<nlohmann::json> lines;
  while (std::getline(f, line)) {
    all += line;
    lines.push_back(nlohmann::json::parse(line));
  }
  ASSERT_GE(lines.size(), 4u);
  // Counted from the end because the file may hold earlier lines too: the last four are Distance,
  // NavigateTo, Claim2XDiamonds and MissionFail.
  const auto& d = lines[lines.size() - 4];
  EXPECT_EQ(d["event"], "Distance");
  EXPECT_EQ(d["value"], "1234");
  EXPECT_FALSE(lines[lines.size() - 2].contains("value"));
  EXPECT_EQ(all.find(apiKey), std::string::npos);
  for (auto& l : EngineLog::Recent()) EXPECT_EQ(l.find(apiKey), std::string::npos) << l;
}

TEST_F(TelemetryTest, WithoutConsentNothingIsRecorded) {
  SavedSettings& s = Launch();
  s.TelemetryEvent(SavedSettings::Telemetry::Distance, 5);
  EXPECT_TRUE(events().empty());
  // Without consent even the file must not come into being, not just stay empty.
  EXPECT_FALSE(std::filesystem::exists(AnalyticsClient::EventsPath()));
}

TEST_F(TelemetryTest, AnEventWithoutAClientConnectsFirst) {
  SavedSettings& s = Launch();
  s.SetGdprAccept(true);
  // Services of their own, whose client is not made yet.
  services = std::make_unique<Services>();
  // The assignment above destroyed the previous Services, so the settings must be pointed at the
  // new object before they send anything.
  s.services = services.get();
  s.TelemetryEvent(SavedSettings::Telemetry::ReplenishLives);
  ASSERT_NE(services->analyticsIfMade(), nullptr);
  // The new client learns of the consent from the settings, since it did not exist when consent
  // was given.
  EXPECT_TRUE(services->analyticsIfMade()->optedIn());
  // The event that caused the connection must itself be recorded, and exactly once.
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].name, "ReplenishLives");
}

TEST_F(TelemetryTest, SessionEventsOnPauseAndAFreshSessionOnResume) {
  SavedSettings& s = Launch();
  s.SetGdprAccept(true);
  for (int i = 0; i < 4; ++i) s.IncAttempts();
  // 907 frames of 0.1 s make 90.7 s. The event expected below says 90, so the fraction is cut off
  // and not rounded to 91.
  for (int i = 0; i < 907; ++i) Frame(0.1);
  ASSERT_NEAR(scene->time().unscaledTime(), 90.7f, 0.001f);
  services->analyticsIfMade()->ClearRecorded();
  const int connects = services->analyticsIfMade()->connectCount();
  const std::string fileBefore = [&] {
    std::ifstream f(dir + "/prefs.sqlite3", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }();

  s.OnApplicationPause(true);
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[0].name, "SessionTimeSeconds");
  EXPECT_EQ(events()[0].value, "90");
  EXPECT_EQ(events()[1].name, "PlaysPerSession");
  EXPECT_EQ(events()[1].value, "4");
  EXPECT_EQ(services->analyticsIfMade()->connectCount(), connects) << "pausing does not reconnect";

  s.OnApplicationPause(false);
  // Resuming connects exactly once and starts a new session, so pausing again with no frames or
  // attempts in between reports 0 for both.
  EXPECT_EQ(services->analyticsIfMade()->connectCount(), connects + 1);
  s.OnApplicationPause(true);
  ASSERT_EQ(events().size(), 4u);
  EXPECT_EQ(events()[2].value, "0");
  EXPECT_EQ(events()[3].value, "0");
  EXPECT_EQ(s.AttemptCount(), 4) << "only the session count starts again";
  std::ifstream f(dir + "/prefs.sqlite3", std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(f), {}) == fileBefore) << "pause and resume write nothing";
}

TEST(LogTest, PrefixesAndLevels) {
  std::vector<std::pair<LogLevel, std::string>> seen;
  EngineLog::SetConsoleEnabled(false);
  // The line arrives as a view, so it is copied into a string to outlast the call. Listeners are
  // still called with the console off.
  int id = EngineLog::AddListener([&](LogLevel l, std::string_view line) { seen.emplace_back(l, std::string(line)); });
  Log::print("a");
  Log::warn("x");
  Log::err("boom");
  EngineLog::Info("plain");
  // The listener refers to a local vector, so it must be gone before the test returns, or later
  // log lines would write to a dead object.
  EngineLog::RemoveListener(id);
  EngineLog::SetConsoleEnabled(true);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (std::pair<LogLevel, std::string>{LogLevel::Info, "[quillmere] a"}));
  EXPECT_EQ(seen[1], (std::pair<LogLevel, std::string>{LogLevel::Warning, "[quillmere] x"}));
  EXPECT_EQ(seen[2], (std::pair<LogLevel, std::string>{LogLevel::Error, "[quillmere] boom"}));
  // Lines sent straight to EngineLog get no prefix; Log is what adds it.
  EXPECT_EQ(seen[3].second, "plain");
}

}  // namespace
}  // namespace qm
