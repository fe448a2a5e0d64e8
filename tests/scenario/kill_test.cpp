// The game killed at each of its durable writes (every sync and rename of a
// sequence, one kill a run), then started again: what it had won or made is
// there exactly once, whichever write the kill fell on.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "KillSupport.h"
#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

namespace fs = std::filesystem;

class KilledGame : public GameRun {
 protected:
  static bool Killed(const RunResult& r) {
    // popen's shell reports a child's signal as 128 + its number.
    return (WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGKILL) ||
           (WIFEXITED(r.status) && WEXITSTATUS(r.status) == 128 + SIGKILL);
  }
};

// A chest of diamonds opened, its diamonds flying to the balance: a kill at
// any write from the start to the landing leaves either the chest unopened
// and still due, or opened with its diamonds paid once.
TEST_F(KilledGame, AChestsDiamondsArePaidExactlyOnceWhateverWriteAKillFallsOn) {
  auto chestDue = [&] {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "chest.txt") fs::remove_all(e.path());
    SetPref("GDPRAccept", 1);
    SetPref("CoinBalance", 5);
    SetPrefAs("NextDailyUnlockDateTime", "text", "-8584343812854775808");  // 2026-01-01: due
  };
  const std::string script = WriteScript("chest.txt", "6 tap ChestButton\n");
  const std::string run = "--seed 4 --clock 2027-01-02T10:00:00 --input '" + script + "' --seconds 16";

  chestDue();
  // The save's writes (the other files' come from threads of their own, at no fixed place).
  KillAt count;
  count.paths = "prefs.sqlite3";
  count.trace = dir + "/writes.txt";
  RunResult whole = RunIn(dir, run, count.Prefix());
  ASSERT_EQ(ExitCode(whole), 0) << whole.output;
  const int prize = StoredInt("CoinBalance") - 5;
  ASSERT_GT(prize, 0) << "the chest held diamonds";
  const long writes = static_cast<long>(KillAt::Traced(count.trace).size());
  ASSERT_GT(writes, 3);

  int inFlight = 0;  // kills that fell while the diamonds were won and not yet paid
  for (long k = 1; k <= writes; ++k) {
    chestDue();
    KillAt kill = count;
    kill.trace.clear();
    kill.at = k;
    RunResult killed = RunIn(dir, run, kill.Prefix());
    ASSERT_TRUE(Killed(killed)) << "write " << k << " of " << writes << ": " << killed.output;
    if (StoredInt("ChestsUnlocked") == 1 && StoredInt("PendingChestDiamonds") > 0) ++inFlight;
    RunResult next = Run("--seconds 1");
    ASSERT_EQ(ExitCode(next), 0) << next.output;
    const bool opened = StoredInt("ChestsUnlocked") == 1;
    EXPECT_EQ(StoredInt("CoinBalance"), opened ? 5 + prize : 5) << "killed at write " << k << " of " << writes;
    EXPECT_EQ(std::max(0, StoredInt("PendingChestDiamonds")), 0) << "killed at write " << k;
  }
  EXPECT_GT(inFlight, 0) << "no kill fell between the opening and the landing";
}

// A distance reward outfit on its panel, neither claimed nor let go: the
// game closed on it, left with back, or killed on it. Each ends as LOSE IT
// does (the target that the death advanced steps back, the progress is 0),
// never harsher.
TEST_F(KilledGame, AnOutfitLeftOnItsPanelInAnyWayGoesAsLoseItLetsItGo) {
  const std::string first = WriteScript("first.txt", kToMain);
  auto nearTheThirdOutfit = [&] {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() != ".txt") fs::remove_all(e.path());
    ASSERT_EQ(ExitCode(Run("--seconds 1.5 --input '" + first + "'")), 0);
    SetPref("UnlockTargetDistIndex", 2);
    SetPref("UnlockTargetDistProgress", 399);  // one metre short of the third target
  };
  const std::string die = "1 hold\n1.8 release\n";
  auto play = [&](const std::string& name, const std::string& then, double seconds, const std::string& prefix = "") {
    const std::string script = WriteScript(name + ".txt", die + then);
    return RunIn(dir, "--seed 7 --seconds " + std::to_string(seconds) + " --input '" + script + "'", prefix);
  };
  struct Left {
    int index, progress, offered;
  };
  auto left = [&] {
    return Left{StoredInt("UnlockTargetDistIndex"), StoredInt("UnlockTargetDistProgress"),
                StoredInt("RewardOutfitOffered")};
  };

  nearTheThirdOutfit();
  RunResult lose = play("lose", "7 tap LoseItButton\n", 9);
  ASSERT_EQ(ExitCode(lose), 0) << lose.output;
  const Left reference = left();
  ASSERT_EQ(reference.index, 2) << "LOSE IT undid the death's advance" << lose.output;
  ASSERT_EQ(reference.progress, 0);

  nearTheThirdOutfit();
  RunResult onPanel = play("panel", "", 8);
  ASSERT_EQ(ExitCode(onPanel), 0) << onPanel.output;
  EXPECT_EQ(onPanel.summary["screen"], "GameOver");
  EXPECT_EQ(left().index, reference.index) << "closed on the panel";
  EXPECT_EQ(left().progress, reference.progress);

  nearTheThirdOutfit();
  RunResult back = play("back", "7 back\n", 9);
  ASSERT_EQ(ExitCode(back), 0) << back.output;
  EXPECT_EQ(back.summary["screen"], "Main");
  EXPECT_EQ(left().index, reference.index) << "back from the panel";
  EXPECT_EQ(left().progress, reference.progress);

  // Killed on the panel: at each write of a run that ends there (one of
  // them falls after the death's and before the closing's own).
  nearTheThirdOutfit();
  KillAt count;
  count.paths = "prefs.sqlite3";
  count.trace = dir + "/writes.log";
  play("count", "", 8, count.Prefix());
  const long writes = static_cast<long>(KillAt::Traced(count.trace).size());
  ASSERT_GT(writes, 3);
  int openAtTheKill = 0;
  for (long k = 1; k <= writes; ++k) {
    nearTheThirdOutfit();
    KillAt kill = count;
    kill.trace.clear();
    kill.at = k;
    ASSERT_TRUE(Killed(play("kill", "", 8, kill.Prefix()))) << "write " << k;
    if (StoredInt("RewardOutfitOffered") != 1) continue;  // before the death's commit, or after the closing's
    ++openAtTheKill;
    RunResult next = Run("--seconds 1");
    ASSERT_EQ(ExitCode(next), 0) << next.output;
    EXPECT_NE(next.output.find("the reward outfit on offer when the game stopped is let go"), std::string::npos)
        << next.output;
    EXPECT_EQ(left().index, reference.index) << "killed on the panel at write " << k;
    EXPECT_EQ(left().progress, reference.progress);
    EXPECT_EQ(left().offered, 0);
  }
  EXPECT_GT(openAtTheKill, 0) << "no kill fell while the outfit was on offer";
}

// A write-ahead log damaged after a kill (its header overwritten) costs no
// committed progress: every commit is in the main file already, and what was
// dropped from the log is said.
TEST_F(KilledGame, ADamagedWriteAheadLogRollsNoProgressBack) {
  ASSERT_EQ(ExitCode(Run("--seconds 1.5 --input '" + WriteScript("first.txt", kToMain) + "'")), 0);
  // Three quick runs of a steady rhythm.
  const std::string play = "--autoplay --seed 5 --seconds 120";
  const std::string bot = "QM_AUTOPLAY_RUNS=3 QM_AUTOPLAY_RHYTHM=0.9,0.45 ";
  const std::string before = dir + "/before";
  fs::create_directory(before);
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) fs::copy_file(e.path(), before + "/" + e.path().filename().string());
  KillAt count;
  count.paths = "prefs.sqlite3";
  count.trace = dir + "/writes.txt";
  RunResult whole = RunIn(dir, play, bot + count.Prefix());
  ASSERT_EQ(ExitCode(whole), 0) << whole.output;
  // The last commit's sync of the log, before the closing's own writes.
  long lastCommit = 0;
  for (const std::string& line : KillAt::Traced(count.trace))
    if (line.size() > 4 && line.compare(line.size() - 4, 4, "-wal") == 0) lastCommit = std::stol(line);
  ASSERT_GT(lastCommit, 0);
  // The same session killed there, with the save as it was before it.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() != ".txt") fs::remove(e.path());
  for (const auto& e : fs::directory_iterator(before))
    fs::copy_file(e.path(), dir + "/" + e.path().filename().string(), fs::copy_options::overwrite_existing);
  KillAt kill = count;
  kill.trace.clear();
  kill.at = lastCommit;
  ASSERT_TRUE(Killed(RunIn(dir, play, bot + kill.Prefix())));
  const int attempts = StoredInt("AttemptCount");
  ASSERT_GE(attempts, 3) << "the session's three runs were counted";
  // Garbage over the log's header.
  {
    const int fd = ::open((dir + "/prefs.sqlite3-wal").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string garbage(64, '\x5a');
    ASSERT_EQ(::pwrite(fd, garbage.data(), garbage.size(), 0), static_cast<ssize_t>(garbage.size()));
    ::close(fd);
  }
  RunResult next = Run("--seconds 1");
  ASSERT_EQ(ExitCode(next), 0) << next.output;
  // At most the commit in flight at the kill is lost.
  EXPECT_GE(StoredInt("AttemptCount"), attempts - 1) << next.output;
  EXPECT_NE(next.output.find("bytes that were not whole commits"), std::string::npos) << next.output;
}

}  // namespace
}  // namespace qm::scenario
