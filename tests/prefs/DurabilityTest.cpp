// A saved value survives a kill at any instant, and a save cut short leaves
// the previous values whole. A child process saves in a tight loop and is
// killed with SIGKILL at random moments; after each kill the file is opened
// again and checked against what the child had confirmed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/core/EngineLog.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/StartupProblems.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Long enough to span several database pages, so a torn write would show.
std::string Pattern(int i) {
  std::string s = "round-" + std::to_string(i) + ":";
  while (s.size() < 6000) s += static_cast<char>('a' + (i + static_cast<int>(s.size())) % 26);
  return s;
}

[[noreturn]] void ChildLoop(const std::string& path, int ackFd) {
  PreferenceStore s(path);
  int i = s.GetInt("counter", -1) + 1;
  for (;; ++i) {
    // One save of three keys: all or none of them may land.
    s.SetInt("counter", i);
    s.SetString("text", Pattern(i));
    s.SetFloat("half", static_cast<float>(i) * 0.5f);
    if (!s.Save()) _exit(3);
    // Then a key of its own save, as each setter of the game does.
    s.SetInt("solo", i);
    if (!s.Save()) _exit(3);
    if (write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
  }
}

TEST(Durability, SavedValuesSurviveKillsAtRandomMoments) {
  char tmpl[] = "/tmp/qm-durable-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string path = dir + "/prefs.sqlite3";
  EngineLog::SetConsoleEnabled(false);
  StartupProblems::Clear();

  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayUs(0, 15000);
  int confirmed = -1;  // the highest value whose both saves returned
  int seen = -1;       // the counter found after the previous kill
  int seenSolo = -1;   // and the solo key
  int killedMidway = 0;

  for (int round = 0; round < 30; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      ChildLoop(path, fds[1]);
    }
    close(fds[1]);
    // Progress first (two confirmed rounds, however loaded the machine), then
    // a kill at a random moment.
    int v = 0;
    for (int acks = 0; acks < 2 && read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v); ++acks)
      confirmed = std::max(confirmed, v);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);

    while (read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) confirmed = std::max(confirmed, v);
    close(fds[0]);

    PreferenceStore s(path);
    ASSERT_TRUE(s.movedAsidePath().empty()) << "round " << round << ": the file was damaged";
    if (confirmed < 0 && !s.HasKey("counter")) continue;
    const int counter = s.GetInt("counter", -100);
    const int solo = s.GetInt("solo", -1);
    // Nothing confirmed is lost and nothing goes back; at most the one save
    // in flight went further.
    EXPECT_GE(counter, std::max(confirmed, seen)) << "round " << round;
    EXPECT_LE(counter, std::max(confirmed, seen) + 1) << "round " << round;
    seen = counter;
    // A kill between the two saves leaves solo behind; the next child starts
    // from the counter, so solo may fall behind by one per such round.
    // It is the counter, one behind it, or where it was when this child
    // never got to write it; it never goes back.
    EXPECT_TRUE(solo == counter || solo == counter - 1 || solo == seenSolo)
        << "round " << round << ": solo " << solo << ", counter " << counter << ", solo before " << seenSolo;
    EXPECT_GE(solo, std::max(confirmed, seenSolo)) << "round " << round;
    seenSolo = solo;
    // The three keys of one save are never torn apart or half written.
    EXPECT_TRUE(s.GetString("text") == Pattern(counter)) << "round " << round << ": text torn";
    EXPECT_EQ(s.GetFloat("half"), static_cast<float>(counter) * 0.5f) << "round " << round;
    if (solo != counter) ++killedMidway;
  }
  EXPECT_GT(confirmed, 30) << "the child made too little progress to prove anything";
  EXPECT_TRUE(StartupProblems::All().empty());
  RecordProperty("confirmed", confirmed);
  RecordProperty("killedBetweenSaves", killedMidway);
  EngineLog::SetConsoleEnabled(true);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace qm
