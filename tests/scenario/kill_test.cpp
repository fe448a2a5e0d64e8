// The game killed at each of its durable writes (every sync and rename of a
// sequence, one kill a run), then started again: what it had won or made is
// there exactly once, whichever write the kill fell on.

#include <sys/wait.h>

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

}  // namespace
}  // namespace qm::scenario
