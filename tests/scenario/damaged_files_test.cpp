// The data folder as a tester of damaged files leaves it: boards and
// schedules that are not what the game writes, values of the wrong type or
// range, files that are not files, two copies of the game on one folder,
// and what the game makes being the player's alone. Each through the binary.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

namespace fs = std::filesystem;

class DamagedFiles : public GameRun {
 protected:
  void FirstLaunch() {
    std::string script = WriteScript("first.txt", kToMain);
    RunResult r = Run("--seconds 1.5 --input '" + script + "'");
    ASSERT_EQ(ExitCode(r), 0) << r.output;
  }
  // One swing from the main screen to the game-over panel, the diamonds
  // taken, then the board opened.
  RunResult RunThenRanks(const std::string& extra = "") {
    std::string script =
        WriteScript("ranks.txt", "1 hold\n1.8 release\n8 tap ContinueButton\n10 tap LeaderboardButton\n11 back\n");
    return Run("--seed 7 --seconds 12 --input '" + script + "' " + extra);
  }
  std::vector<std::string> Aside(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(name + ".damaged-", 0) == 0) out.push_back(e.path().string());
    return out;
  }
  void Sql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/" + file).c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  int BoardScore() {
    sqlite3* db = nullptr;
    int score = -1;
    if (sqlite3_open_v2((dir + "/leaderboard.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT score FROM scores", -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW) score = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
      }
    }
    sqlite3_close(db);
    return score;
  }
  std::string Log() const {
    std::ifstream in(dir + "/quillmere.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// Boards another program left: a table that lets NULLs in and holds them,
// garbage, a truncated file. The board is moved aside, the player told, and
// the run's best goes to a fresh board.
TEST_F(DamagedFiles, ADamagedBoardIsMovedAsideAndTheNextBestIsKept) {
  const std::vector<std::pair<std::string, std::function<void()>>> boards = {
      {"NULL player and date",
       [&] {
         Sql("leaderboard.sqlite3",
             "CREATE TABLE scores (board TEXT, player TEXT, score INTEGER, reported_at TEXT);"
             "INSERT INTO scores VALUES ('best_distance', NULL, 900, NULL);");
       }},
      {"garbage", [&] { std::ofstream(dir + "/leaderboard.sqlite3") << std::string(3000, 'x'); }},
      {"truncated",
       [&] {
         Sql("leaderboard.sqlite3",
             "CREATE TABLE scores (board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, "
             "reported_at TEXT NOT NULL, PRIMARY KEY (board, player));"
             "CREATE TABLE filler (x); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
             "INSERT INTO filler SELECT randomblob(200) FROM c;");
         fs::resize_file(dir + "/leaderboard.sqlite3", 4096 * 5 + 100);
       }},
  };
  for (const auto& [what, make] : boards) {
    SCOPED_TRACE(what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    SetPref("GDPRAccept", 1);
    make();
    RunResult r = RunThenRanks();
    ASSERT_EQ(ExitCode(r), 0) << r.output;
    EXPECT_EQ(r.summary["screen"], "Main") << r.output;
    ASSERT_EQ(Aside("leaderboard.sqlite3").size(), 1u) << r.output;
    EXPECT_NE(r.output.find("The leaderboard was damaged"), std::string::npos) << r.output;
    ASSERT_EQ(r.summary["runs"].size(), 1u);
    EXPECT_EQ(BoardScore(), static_cast<int>(r.summary["runs"][0]["distance_m"].get<double>()));
  }
}

// A board of our shape with a row that cannot be ours (a score of text) is
// read around that row: RANKS opens, the player's best is there.
TEST_F(DamagedFiles, ABoardRowThatIsNotOursIsLeftOut) {
  SetPref("GDPRAccept", 1);
  Sql("leaderboard.sqlite3",
      "CREATE TABLE scores (board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, "
      "reported_at TEXT NOT NULL, PRIMARY KEY (board, player));"
      "INSERT INTO scores VALUES ('best_distance', 'Mallory', 'lots', x'00ff');");
  RunResult r = RunThenRanks();
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_TRUE(Aside("leaderboard.sqlite3").empty());
}

// Schedules of reminders that are not what the game writes: the game plays
// on, launch after launch, and the schedule is moved aside once.
TEST_F(DamagedFiles, ADamagedScheduleIsMovedAsideAndTheGamePlaysOn) {
  const std::string entry = R"("kind": "chest", "channel": "chest_channel", "text": "x", )";
  const std::vector<std::pair<std::string, std::string>> schedules = {
      {"a number for the title", R"({"scheduled": [{)" + entry + R"("title": 5, "fireAt": "2027-01-01 10:00:00"}]})"},
      {"a null title", R"({"scheduled": [{)" + entry + R"("title": null, "fireAt": "2027-01-01 10:00:00"}]})"},
      {"an object for the time", R"({"scheduled": [{)" + entry + R"("title": "t", "fireAt": {}}]})"},
      {"a folder", ""},
  };
  for (const auto& [what, text] : schedules) {
    SCOPED_TRACE(what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    SetPref("GDPRAccept", 1);
    SetPref("NotificationsAllowed", 1);
    if (text.empty())
      fs::create_directory(dir + "/notifications.json");
    else
      std::ofstream(dir + "/notifications.json") << text;
    for (int launch = 0; launch < 2; ++launch) {
      std::string script = WriteScript("run.txt", "1 hold\n1.8 release\n8 tap ContinueButton\n");
      RunResult r = Run("--seed 3 --seconds 9 --clock 2027-01-01T09:00:00 --input '" + script + "'");
      ASSERT_EQ(ExitCode(r), 0) << r.output;
      EXPECT_EQ(r.summary["runs"].size(), 1u) << r.output;
    }
    EXPECT_EQ(Aside("notifications.json").size(), 1u);
    EXPECT_NE(Log().find("the schedule was damaged"), std::string::npos);
  }
}

TEST_F(DamagedFiles, ASecondCopyOnTheSameFolderSaysSoAndTouchesNothing) {
  FirstLaunch();
  // The first copy sits on the main screen in the background until killed.
  const std::string first = "'" + binary + "' --headless --data-dir '" + dir + "' --frames 100000000 > '" + dir +
                            "/first.out' 2>&1 & echo $! > '" + dir + "/first.pid'";
  ASSERT_EQ(std::system(first.c_str()), 0);
  std::string pid;
  for (int i = 0; i < 200 && Log().find("Game data from") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // The first copy has a second to settle its start-up writes.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::ifstream(dir + "/first.pid") >> pid;
  ASSERT_FALSE(pid.empty());

  RunResult second = Run("--seconds 1");
  std::system(("kill " + pid + " 2>/dev/null").c_str());
  EXPECT_EQ(ExitCode(second), 1) << second.output;
  EXPECT_NE(second.output.find("the game is already running with the data folder " + dir), std::string::npos)
      << second.output;
  EXPECT_EQ(second.output.find("summary"), std::string::npos);
  const std::string logAfter = Log();
  EXPECT_EQ(logAfter.find("already running"), std::string::npos) << "the second copy wrote nothing to the log";
  // Once the first has gone (however it went), the folder is free again.
  for (int i = 0; i < 200 && std::system(("kill -0 " + pid + " 2>/dev/null").c_str()) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  RunResult third = Run("--seconds 0.5");
  EXPECT_EQ(ExitCode(third), 0) << third.output;
}

// Stored values the game could never have written: each costs its own key
// (named on the log), and every other value stays.
TEST_F(DamagedFiles, AValueOfTheWrongTypeOrRangeIsReplacedAloneAndNamed) {
  const uint64_t farTicks = 4999ULL * 31556952ULL * 10000000ULL;  // the year 5000
  const std::string farAhead = std::to_string(static_cast<int64_t>(farTicks | (1ULL << 63)));
  struct Case {
    std::string key, type, value, said;
  };
  const std::vector<Case> cases = {
      {"CoinBalance", "float", "5.5", "\"CoinBalance\" is a float where the game keeps an int"},
      {"AudioMuteSfx", "text", "yes", "\"AudioMuteSfx\" is a text where the game keeps an int"},
      {"BestDistance", "int", "7", "\"BestDistance\" is an int where the game keeps a float"},
      {"TotalDistance", "int", "1099511627776", "\"TotalDistance\" holds 1099511627776, outside the 32-bit range"},
      {"NextDailyUnlockDateTime", "text", farAhead, "\"NextDailyUnlockDateTime\""},
      {"NextDailyMissionsRegenDateTime", "text", farAhead, "\"NextDailyMissionsRegenDateTime\""},
      {"DailyMissionSeed", "int", "1000000", "\"DailyMissionSeed\" (1000000) is not a seed"},
      {"unlock_anything", "int", "-1", "\"unlock_anything\" (-1) is not in [0, 1]"},
      {"unlock_other", "int", "2147483647", "\"unlock_other\" (2147483647) is not in [0, 1]"},
      {"adunlock_count_anything", "int", "-3", "\"adunlock_count_anything\" (-3) is not in [0, "},
      {"EasyMissionCompletionMark", "int", "-5", "\"EasyMissionCompletionMark\" (-5) is not in [0, 999999]"},
      {"LivesScopeMark", "int", "1000001", "\"LivesScopeMark\" (1000001) is not in [0, 999999]"},
  };
  FirstLaunch();
  SetPref("AttemptCount", 7);
  SetPref("ChestsUnlocked", 2);
  for (const Case& c : cases) SetPrefAs(c.key, c.type, c.value);
  RunResult r = Run("--seconds 1 --clock 2027-01-01T09:00:00");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  for (const Case& c : cases) EXPECT_NE(r.output.find(c.said), std::string::npos) << c.key << "\n" << r.output;
  EXPECT_TRUE(Aside("prefs.sqlite3").empty()) << "the save as a whole stays";
  EXPECT_EQ(StoredInt("AttemptCount"), 7);
  EXPECT_EQ(StoredInt("ChestsUnlocked"), 2);
  EXPECT_EQ(StoredInt("unlock_anything"), 0);
  EXPECT_EQ(StoredInt("adunlock_count_anything"), 0);
  EXPECT_NE(StoredText("NextDailyUnlockDateTime"), farAhead);
  EXPECT_EQ(r.summary["screen"], "Main") << "the consent stayed given";
}

TEST_F(DamagedFiles, ASaveThatIsAFifoIsRefusedWithItsPathAndNothingHangs) {
  ASSERT_EQ(mkfifo((dir + "/prefs.sqlite3").c_str(), 0600), 0);
  RunResult r = RunIn(dir, "--seconds 1", "timeout 30 ");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_NE(r.output.find(dir + "/prefs.sqlite3 is not a regular file"), std::string::npos) << r.output;
  struct stat st {};
  ASSERT_EQ(lstat((dir + "/prefs.sqlite3").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left alone";
}

// A board of no bytes (cut short as it was made) is a damaged board, not an
// empty one: moved aside, said, and the saved best put back on the fresh one.
TEST_F(DamagedFiles, ABoardOfNoBytesIsDamagedAndTheSavedBestIsPutBack) {
  SetPref("GDPRAccept", 1);
  SetPrefAs("BestDistance", "float", "152.7");
  std::ofstream(dir + "/leaderboard.sqlite3").close();
  RunResult r = Run("--seconds 1");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_EQ(Aside("leaderboard.sqlite3").size(), 1u) << r.output;
  EXPECT_NE(r.output.find("The leaderboard was damaged (a file of no bytes)"), std::string::npos) << r.output;
  EXPECT_EQ(BoardScore(), 152) << "the saved best, on the fresh board";
}

// An advertising identifier that cannot be read, or that is no identifier,
// is moved aside and said; one that is not a file is left alone.
TEST_F(DamagedFiles, ADamagedAdvertisingIdIsMovedAsideAndSaid) {
  SetPref("GDPRAccept", 1);
  std::ofstream(dir + "/advertising-id.txt") << "not an id at all\n";
  RunResult r = Run("--seconds 1");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_EQ(Aside("advertising-id.txt").size(), 1u) << r.output;
  EXPECT_NE(
      r.output.find("the advertising identifier " + dir + "/advertising-id.txt cannot be read (not an identifier)"),
      std::string::npos)
      << r.output;
  fs::remove(dir + "/advertising-id.txt");
  ASSERT_EQ(mkfifo((dir + "/advertising-id.txt").c_str(), 0600), 0);
  RunResult fifo = RunIn(dir, "--seconds 1", "timeout 60 ");
  ASSERT_EQ(ExitCode(fifo), 0) << fifo.output;
  EXPECT_NE(fifo.output.find("advertising-id.txt is not a regular file; it is left alone"), std::string::npos)
      << fifo.output;
}

// The log and the analytics events as FIFOs: the game starts, plays a run
// to its end and says that each is left alone, instead of waiting for ever.
TEST_F(DamagedFiles, TheLogAndTheEventsAsFifosHangNothing) {
  FirstLaunch();
  fs::remove(dir + "/quillmere.log");
  fs::remove(dir + "/analytics-events.jsonl");
  ASSERT_EQ(mkfifo((dir + "/quillmere.log").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir + "/analytics-events.jsonl").c_str(), 0600), 0);
  const std::string script = WriteScript("die.txt", "1 hold\n1.8 release\n");
  RunResult r = RunIn(dir, "--seed 7 --seconds 8 --input '" + script + "'", "timeout 60 ");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 1u) << r.output;
  EXPECT_NE(r.output.find("quillmere.log: it is not a regular file; it is left alone"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("analytics-events.jsonl is not a regular file; it is left alone"), std::string::npos)
      << r.output;
}

// A lock file that cannot be opened in a folder that can be written: the
// game refuses to start and says why, so that no second copy runs unlocked.
TEST_F(DamagedFiles, ALockFileThatCannotBeOpenedStopsTheStartWithTheReason) {
  fs::create_symlink("quillmere.lock", dir + "/quillmere.lock");  // a link to itself
  RunResult r = Run("--seconds 1");
  EXPECT_EQ(ExitCode(r), 1) << r.output;
  EXPECT_NE(r.output.find("cannot take the lock of the data folder: " + dir + "/quillmere.lock cannot be opened"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("summary"), std::string::npos);
}

TEST_F(DamagedFiles, ALinkedSaveIsFollowedAndSaidWhereItPoints) {
  fs::create_directory(dir + "/elsewhere");
  fs::create_symlink(dir + "/elsewhere/real.sqlite3", dir + "/prefs.sqlite3");
  std::string script = WriteScript("first.txt", kToMain);
  RunResult r = Run("--seconds 1.5 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_NE(Log().find(dir + "/prefs.sqlite3 is a link to " + dir + "/elsewhere/real.sqlite3"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(dir + "/elsewhere/real.sqlite3"));
}

TEST_F(DamagedFiles, WhatTheGameKeepsIsThePlayersAlone) {
  const std::string data = dir + "/new/quillmere";
  std::string script = WriteScript("first.txt", std::string(kToMain) + "2 hold\n2.5 release\n");
  RunResult r = RunIn(data, "--seconds 4 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  struct stat st {};
  ASSERT_EQ(stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the data folder";
  int files = 0;
  for (const auto& e : fs::directory_iterator(data)) {
    if (!e.is_regular_file()) continue;
    ++files;
    ASSERT_EQ(stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
  }
  EXPECT_GE(files, 4) << "the save, its journal, the log, the advertising id, ...";
}

}  // namespace
}  // namespace qm::scenario
