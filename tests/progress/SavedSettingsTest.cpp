// The settings store: keys, defaults, the start-up read and every setter,
// against a real preference file.

#include <cstdio>
#include <fstream>

#include "SettingsFixture.h"
#include "game/progress/StoredDateTime.h"
#include "platform/services/AdvertisingId.h"

namespace qm {
namespace {

// Drives SavedSettings through real launches and compares up to three views of a value: the
// getter, the row a separate SQLite connection reads through OnDisk, and what the next launch
// loads. Launch destroys the previous scene and services, so a reference from one launch is dead
// after the next; tests that relaunch take the new reference or go through settings. Start-up is
// split in two: Launch runs the component's start, and Frame is where the missions regenerate and
// the advertising id arrives. Side effects are read from the recorded analytics events, the
// fixture's music and scores lists, and StartupProblems.
TEST_F(SettingsTest, FirstLaunchWithAnEmptyStore) {
  SavedSettings& s = Launch();
  EXPECT_TRUE(s.isStarted());
  EXPECT_EQ(s.CoinBalance(), 0);
  EXPECT_EQ(s.BestDistance(), 0.0f);
  EXPECT_EQ(s.AttemptCount(), 0);
  EXPECT_FALSE(s.GdprAccept());
  EXPECT_FALSE(s.AudioMuteMusic());
  EXPECT_FALSE(s.AudioMuteSfx());
  EXPECT_EQ(s.MissionLives(), 3);
  EXPECT_EQ(s.CurrentCostume(), "c.first") << "the first initially unlocked costume in catalogue order";
  EXPECT_EQ(s.CurrentBackpack(), "b.first");
  EXPECT_TRUE(s.IsUnlockedAsset("c.first"));
  EXPECT_TRUE(s.IsUnlockedAsset("c.second"));
  EXPECT_FALSE(s.IsUnlockedAsset("c.plain"));

  // The three date-time keys are written at once, already on disk.
  const auto chest = OnDisk("NextDailyUnlockDateTime");
  ASSERT_TRUE(chest);
  // Exact text can be compared because the clock is pinned: the launch at 14:00:00.250 gives a
  // chest time of 14:01:00.250.
  EXPECT_EQ(*chest, StoredDateTime::Encode(launchTime.AddSeconds(60)));
  EXPECT_EQ(OnDisk("NextDailyMissionsRegenDateTime"), StoredDateTime::Encode(launchTime));
  EXPECT_EQ(OnDisk("NotificationSetForDailyMissionsRegenDateTime"), StoredDateTime::Encode(launchTime));
  EXPECT_EQ(s.NextDailyUnlockDateTime(), launchTime.AddSeconds(60));
  // The seed is drawn but not written; worn items fall back without a write.
  EXPECT_FALSE(OnDisk("DailyMissionSeed"));
  EXPECT_FALSE(OnDisk("CurrentCostume"));
  // Accepts 1 to 999999, so a seed of zero fails.
  EXPECT_GT(s.missionSeedInt(), 0);
  EXPECT_LT(s.missionSeedInt(), 1000000);

  // The first frame finds the missions due and regenerates to a day later.
  Frame();
  EXPECT_TRUE(OnDisk("DailyMissionSeed"));
  // The expected value comes from the local-calendar helper, not from adding 86400 seconds; the
  // two differ on a day when the clocks change.
  EXPECT_EQ(s.NextDailyMissionsRegenDateTime(), StoredDateTime::AddLocalDays(launchTime, 1));
  EXPECT_TRUE(s.NeedSetDailyMissionNotification());
  s.MarkDailyMissionNotificationSet();
  EXPECT_FALSE(s.NeedSetDailyMissionNotification());
  EXPECT_TRUE(StartupProblems::All().empty());
}

TEST_F(SettingsTest, EveryValueComesBackAfterARelaunch) {
  {
    SavedSettings& s = Launch();
    // The setters run inside a block so that this reference is out of scope before the relaunch
    // destroys the component.
    s.SetGdprAccept(true);
    s.SetAudioMuteMusic(true);
    s.SetAudioMuteSfx(true);
    s.AdjustCoinBalance(345);
    // The distances and times here, such as 77.25 and 40.5, are exact in binary, so the EXPECT_EQ
    // checks after the relaunch test the storage and not float rounding.
    s.SetBestDistance(77.25f);
    s.SetPlayTime(12.5f);
    s.RecordDistance(40.5f);
    s.IncAttempts();
    s.IncAttempts();
    s.IncChestsOpened();
    s.SetCurrentCostume("c.second");
    s.SetCurrentBackpack("b.fixed");
    s.SetCurrentUnlockTargetDistanceIdx(2);
    s.SetCurrentDailyRewardDelayIdx(3);
    s.SetCurrentUnlockTargetDistanceProgress(55);
    s.UnlockAsset("c.fixed");
    s.SetNextDailyUnlockDateTime(launchTime.AddSeconds(3600));
    Frame();  // regenerates: the seed is now stored
    // Set after the regenerating frame, so the marks and lives checked later belong to the
    // missions that were stored with the seed.
    s.SetEasyMissionCompleted(true);
    s.SetMissionLives(s.MissionLives() - 1);
    s.AssetUnlockAdWatchCountIncrement("c.ad");
  }
  // Read before the relaunch, because Launch destroys this component and points settings at a new
  // one.
  const int seed = settings->missionSeedInt();
  // Time moves on between the launches, so a date stamped afresh from the clock would not match
  // the stored one.
  Clock::Advance(5);
  SavedSettings& s = Launch();
  EXPECT_TRUE(s.GdprAccept());
  EXPECT_TRUE(s.AudioMuteMusic());
  EXPECT_TRUE(s.AudioMuteSfx());
  EXPECT_EQ(s.CoinBalance(), 345);
  EXPECT_EQ(s.BestDistance(), 77.25f);
  EXPECT_EQ(s.PlayTime(), 12.5f);
  EXPECT_EQ(s.TotalDistance(), 40.5f);
  EXPECT_EQ(s.AttemptCount(), 2);
  EXPECT_EQ(s.ChestsOpened(), 1);
  EXPECT_EQ(s.CurrentCostume(), "c.second");
  EXPECT_EQ(s.CurrentBackpack(), "b.fixed");
  EXPECT_EQ(s.CurrentUnlockTargetDistanceIdx(), 2);
  EXPECT_EQ(s.CurrentDailyRewardDelayIdx(), 3);
  EXPECT_EQ(s.CurrentUnlockTargetDistanceProgress(), 55);
  EXPECT_TRUE(s.IsUnlockedAsset("c.fixed"));
  EXPECT_EQ(s.NextDailyUnlockDateTime(), launchTime.AddSeconds(3600));
  EXPECT_EQ(s.missionSeedInt(), seed) << "the stored seed wins over the fresh draw";
  EXPECT_TRUE(s.EasyMissionCompleted());
  EXPECT_EQ(s.MissionLives(), 2);
  EXPECT_EQ(s.AssetUnlockAdWatchCount("c.ad"), 1);
  // Ad views are counted per item: the one recorded for c.ad does not show up here, and an item
  // without a stored count reads 0.
  EXPECT_EQ(s.AssetUnlockAdWatchCount("c.fixed"), 0);
}

TEST_F(SettingsTest, AdjustCoinBalanceRefusesToGoBelowZero) {
  struct Case {
    int stored, amt;
    bool ok;
    int after;
  };
  // 20 - 30 would be -10, so it is refused and 20 stays; 20 - 20 lands exactly on 0 and is
  // allowed. The last case guards the other end: 2147483600 + 100 is 2147483700, past the int
  // maximum of 2147483647, and is refused instead of wrapping negative.
  for (const Case& c : {Case{20, -30, false, 20}, Case{20, -20, true, 0}, Case{0, 0, true, 0}, Case{5, 250, true, 255},
                        Case{2147483600, 100, false, 2147483600}}) {
    SCOPED_TRACE(testing::Message() << c.stored << " + " << c.amt);
    // Lets go of the previous store before the test writes the same file. On the first pass these
    // are the services made in SetUp, before any launch.
    services->ClosePrefs();
    {
      // The block ends the seeding store's life before Launch opens the file.
      PreferenceStore seed(dir + "/prefs.sqlite3");
      seed.SetInt("CoinBalance", c.stored);
      seed.Save();
    }
    SavedSettings& s = Launch();
    EXPECT_EQ(s.AdjustCoinBalance(c.amt), c.ok);
    EXPECT_EQ(s.CoinBalance(), c.after);
    // OnDisk gives the value as text, so the number is compared as a string; a missing row would
    // fail as well.
    EXPECT_EQ(OnDisk("CoinBalance"), std::to_string(c.after));
  }
}

TEST_F(SettingsTest, UnlockingCountsOnlyNewItemsAndSendsTheirCount) {
  SavedSettings& s = Launch();
  s.SetGdprAccept(true);
  // Cleared after consent is given, so events from start-up or from the consent itself cannot
  // shift the indexes used below.
  services->analyticsIfMade()->ClearRecorded();

  s.UnlockAsset("c.fixed");
  s.UnlockAsset("b.fixed");
  // An ASSERT, because the lines below index into the list.
  ASSERT_EQ(events().size(), 2u);
  // Two initially unlocked costumes plus the new one; one pack plus the new one.
  EXPECT_EQ(events()[0].name, "IncreaseNumberCostumesUnlocked");
  EXPECT_EQ(events()[0].value, "3");
  EXPECT_EQ(events()[1].name, "IncreaseNumberBackpacksUnlocked");
  EXPECT_EQ(events()[1].value, "2");

  // Again: stored as 1 again, but no event.
  s.LockAsset("c.fixed");
  // Locking writes a 0 and keeps the row, so a locked item can be told from one that was never
  // stored, for which OnDisk returns nothing.
  EXPECT_EQ(OnDisk("unlock_c.fixed"), "0");
  s.UnlockAsset("c.fixed");
  s.UnlockAsset("c.fixed");
  EXPECT_EQ(OnDisk("unlock_c.fixed"), "1");
  EXPECT_EQ(events().size(), 3u) << "only the unlock after the lock was new";
  s.UnlockAsset("c.first");  // initially unlocked: already owned
  EXPECT_EQ(events().size(), 3u);
  // Unlocking an initial item by name does write its row, unlike UnlockAllAssets, which passes
  // over such items.
  EXPECT_EQ(OnDisk("unlock_c.first"), "1");
}

// Initially unlocked items are put back at each start, whatever an earlier session locked, so a
// lock on one of them holds only for the running session.
TEST_F(SettingsTest, LockingAnInitialItemLastsUntilTheNextStart) {
  Launch().LockAsset("c.first");
  EXPECT_FALSE(settings->IsUnlockedAsset("c.first"));
  EXPECT_TRUE(Launch().IsUnlockedAsset("c.first"));
}

TEST_F(SettingsTest, UnlockAllAndLockAllLeaveInitialItemsAlone) {
  SavedSettings& s = Launch();
  s.UnlockAllAssets();
  for (auto& c : inv.costumes) EXPECT_TRUE(s.IsUnlockedAsset(c.Uid)) << c.Uid;
  EXPECT_FALSE(OnDisk("unlock_c.first")) << "initially unlocked items are not written";
  // Passes over c.first, where LockAsset would lock it for the rest of the session.
  s.LockAllAssets();
  EXPECT_TRUE(s.IsUnlockedAsset("c.first"));
  EXPECT_FALSE(s.IsUnlockedAsset("b.ad"));
}

TEST_F(SettingsTest, WornItemSettersIgnoreEmptyIds) {
  SavedSettings& s = Launch();
  s.SetCurrentCostume("c.second");
  // An empty id changes neither the value in memory nor the stored row, so both still say c.second
  // below.
  s.SetCurrentCostume("");
  s.SetCurrentBackpack("");
  EXPECT_EQ(s.CurrentCostume(), "c.second");
  EXPECT_EQ(OnDisk("CurrentCostume"), "c.second");
  EXPECT_EQ(s.CurrentBackpack(), "b.first");
  // The getter answers b.first through the fallback alone. No row exists until EquipDefaults
  // writes the defaults out.
  EXPECT_FALSE(OnDisk("CurrentBackpack"));
  s.EquipDefaults();
  EXPECT_EQ(s.CurrentCostume(), "c.first");
  EXPECT_EQ(OnDisk("CurrentBackpack"), "b.first");
}

TEST_F(SettingsTest, AWornIdTheCatalogueLostFallsBackToTheDefault) {
  // The setter takes an id that is not in the catalogue and stores it, which lets the test stand
  // in for an item that was sold earlier and then removed. The check against the catalogue shows
  // only at the next start.
  Launch().SetCurrentCostume("c.retired");
  SavedSettings& s = Launch();
  EXPECT_EQ(s.CurrentCostume(), "c.first");
  EXPECT_EQ(OnDisk("CurrentCostume"), "c.retired") << "the stored id is kept";
}

TEST_F(SettingsTest, BestDistanceStoresTheFloatAndReportsWholeMetres) {
  SavedSettings& s = Launch();
  s.SetBestDistance(123.9f);
  // Cut, not rounded: 123.9 is reported as 123, while the store keeps the fraction.
  EXPECT_EQ(scores, std::vector<int>{123});
  EXPECT_EQ(store().GetFloat("BestDistance"), 123.9f);
  EXPECT_EQ(Launch().BestDistance(), 123.9f);
}

TEST_F(SettingsTest, RecordDistanceSendsWholeMetresAndAddsToTheTotal) {
  SavedSettings& s = Launch();
  s.SetGdprAccept(true);
  s.SetTotalDistance(10.0f);
  services->analyticsIfMade()->ClearRecorded();
  // The event carries 99, cut from 99.99, but the total grows by the full float: 10 + 99.99 =
  // 109.99. Summing the event values would therefore fall short of the stored total.
  s.RecordDistance(99.99f);
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].name, "Distance");
  EXPECT_EQ(events()[0].value, "99");
  EXPECT_FLOAT_EQ(s.TotalDistance(), 109.99f);
  EXPECT_FLOAT_EQ(store().GetFloat("TotalDistance"), 109.99f);
}

TEST_F(SettingsTest, ConsentIsStoredBeforeAnyoneHearsOfIt) {
  SavedSettings& s = Launch();
  // Consent starts as given, so the later call is a real withdrawal and the analytics client is
  // opted in beforehand.
  s.SetGdprAccept(true);
  std::optional<std::string> seenByGame;
  // Starts at the value the test expects, so it cannot show that the callback ran. seenByGame does
  // that, being empty until then.
  bool analyticsOptedInWhenGameHeard = true;
  // Replaces the fixture's counter with a probe that looks at the file and at analytics from
  // inside SetGdprAccept. It captures locals by reference, so it must not be called after this
  // test body ends.
  s.game.OnGdprChanged = [&] {
    seenByGame = OnDisk("GDPRAccept");
    analyticsOptedInWhenGameHeard = services->analyticsIfMade()->optedIn();
  };
  const int connectsBefore = services->analyticsIfMade()->connectCount();
  s.SetGdprAccept(false);
  // OnDisk uses its own connection, which cannot see an uncommitted write, so a 0 here proves the
  // commit came first.
  EXPECT_EQ(seenByGame, "0") << "committed to the file before the game controller is told";
  EXPECT_TRUE(analyticsOptedInWhenGameHeard) << "analytics hears after the game controller";
  EXPECT_FALSE(services->analyticsIfMade()->optedIn());
  // Withdrawing consent connects exactly once more.
  EXPECT_EQ(services->analyticsIfMade()->connectCount(), connectsBefore + 1);
  EXPECT_FALSE(s.GdprAccept());
}

TEST_F(SettingsTest, MusicSwitchStartsAndStopsTheMusic) {
  SavedSettings& s = Launch();
  s.SetAudioMuteMusic(true);
  s.SetAudioMuteMusic(false);
  s.SetAudioMuteSfx(true);
  // Muting stops and unmuting plays, in that order. The list holds nothing else, so neither the
  // start-up nor the sound effects switch touches the music.
  EXPECT_EQ(music, (std::vector<std::string>{"stop", "play"}));
  EXPECT_EQ(OnDisk("AudioMuteMusic"), "0");
  EXPECT_EQ(OnDisk("AudioMuteSfx"), "1");
}

TEST_F(SettingsTest, StoredBooleansAreTrueOnlyWhenOne) {
  {
    PreferenceStore seed(dir + "/prefs.sqlite3");
    // 2 and -1 would both turn true in a plain int to bool conversion, yet the reader must take
    // them as false; only the exact value 1 means true.
    seed.SetInt("GDPRAccept", 2);
    seed.SetInt("AudioMuteMusic", 1);
    seed.SetInt("AudioMuteSfx", -1);
    seed.Save();
  }
  SavedSettings& s = Launch();
  EXPECT_FALSE(s.GdprAccept());
  EXPECT_TRUE(s.AudioMuteMusic());
  EXPECT_FALSE(s.AudioMuteSfx());
}

TEST_F(SettingsTest, TheAdvertisingIdArrivesLaterAndStaysTheSame) {
  SavedSettings& s = Launch();
  EXPECT_EQ(s.advertisingId, "") << "empty until the answer comes";
  Frame();
  // 36 characters is the length of a UUID in text form: 32 hex digits and 4 hyphens.
  ASSERT_EQ(s.advertisingId.size(), 36u);
  const std::string first = s.advertisingId;
  // Scene and services are rebuilt here, so an equal id cannot have been carried over by the
  // component itself.
  Launch();
  Frame();
  EXPECT_EQ(settings->advertisingId, first);
}

TEST_F(SettingsTest, AnAnswerForAGoneComponentIsDropped) {
  Launch();
  // The start has asked for the id, and no frame has run to deliver the answer.
  ASSERT_EQ(AdvertisingId::pendingCount(), 1u);
  // Destroying the component has to withdraw its request; an answer delivered later would reach
  // freed memory.
  scene.reset();  // the scene goes before the answer
  EXPECT_EQ(AdvertisingId::pendingCount(), 0u);
}

TEST_F(SettingsTest, TheStoreShowsTheKeysAsTheGameNamesThem) {
  SavedSettings& s = Launch();
  // The regenerating frame is what stores DailyMissionSeed, one of the keys expected below.
  Frame();
  s.SetGdprAccept(true);
  // False is already the default on a fresh store, but the setter still writes a row, as do the
  // medium and hard mission marks below.
  s.SetAudioMuteMusic(false);
  s.SetAudioMuteSfx(false);
  s.SetCurrentCostume("c.second");
  s.SetCurrentBackpack("b.first");
  s.AdjustCoinBalance(1);
  s.SetBestDistance(1);
  s.IncAttempts();
  s.SetPlayTime(1);
  s.RecordDistance(1);
  s.SetCurrentUnlockTargetDistanceIdx(1);
  s.SetCurrentDailyRewardDelayIdx(1);
  s.SetCurrentUnlockTargetDistanceProgress(1);
  s.SetNextDailyUnlockDateTime(launchTime);
  s.MarkDailyMissionNotificationSet();
  s.IncChestsOpened();
  s.SetEasyMissionCompleted(true);
  s.SetMediumMissionCompleted(false);
  s.SetHardMissionCompleted(false);
  // No setter for the lives is called in this test, yet MissionLives and LivesScopeMark are
  // expected in the list, so those rows come from this read or from the frame above. Do not count
  // on setters alone to write the store.
  s.MissionLives();
  s.UnlockAsset("c.fixed");
  s.AssetUnlockAdWatchCountIncrement("b.ad");

  // What a person sees with the sqlite3 command line.
  const std::string cmd =
      "sqlite3 -readonly '" + dir + "/prefs.sqlite3' \"SELECT key || ' ' || type FROM prefs ORDER BY key\"";
  // Needs the sqlite3 command line tool on the path. Without it the shell exits with an error and
  // the pclose check fails the test; it is not skipped.
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  ASSERT_EQ(pclose(p), 0) << "sqlite3 could not read the store";
  // SQLite's default text order compares bytes, so capitals sort before small letters and the two
  // per-item prefixes come last. Booleans are stored as int and date-times as text.
  EXPECT_EQ(out,
            "AttemptCount int\n"
            "AudioMuteMusic int\n"
            "AudioMuteSfx int\n"
            "BestDistance float\n"
            "ChestsUnlocked int\n"
            "CoinBalance int\n"
            "CurrentBackpack text\n"
            "CurrentCostume text\n"
            "DailyMissionSeed int\n"
            "DailyRewardDelayIndex int\n"
            "EasyMissionCompletionMark int\n"
            "GDPRAccept int\n"
            "HardMissionCompletionMark int\n"
            "LivesScopeMark int\n"
            "MediumMissionCompletionMark int\n"
            "MissionLives int\n"
            "NextDailyMissionsRegenDateTime text\n"
            "NextDailyUnlockDateTime text\n"
            "NotificationSetForDailyMissionsRegenDateTime text\n"
            "PlayTime float\n"
            "TotalDistance float\n"
            "UnlockTargetDistIndex int\n"
            "UnlockTargetDistProgress int\n"
            "adunlock_count_b.ad int\n"
            "unlock_c.fixed int\n");
}

TEST_F(SettingsTest, ADamagedStoreIsMovedAsideAndTheGameStartsOnDefaults) {
  Launch().AdjustCoinBalance(500);
  scene.reset();
  // The scene and the store have to let go of the file before it is overwritten, or an open
  // connection could still be working on the old contents.
  services->ClosePrefs();
  {
    // Truncates the database to a short plain text, which lacks the header SQLite looks for, so
    // opening it as a database fails.
    std::ofstream f(dir + "/prefs.sqlite3", std::ios::binary | std::ios::trunc);
    f << "scrambled by a disk that lied";
  }
  SavedSettings& s = Launch();
  EXPECT_EQ(s.CoinBalance(), 0);
  EXPECT_EQ(s.CurrentCostume(), "c.first");
  ASSERT_EQ(StartupProblems::All().size(), 1u);
  const std::string aside = store().movedAsidePath();
  EXPECT_FALSE(aside.empty());
  // The reported problem names the path of the moved file, so whoever reads it can find the old
  // data.
  EXPECT_NE(StartupProblems::All()[0].find(aside), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(aside));
  // The fresh store works.
  s.AdjustCoinBalance(7);
  // The replacement store lasts: the next launch reads 7 from it, neither 0 nor the lost 500.
  EXPECT_EQ(Launch().CoinBalance(), 7);
}

}  // namespace
}  // namespace qm
