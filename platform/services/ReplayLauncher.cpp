/*
 * Plays a recorded run by writing it to a file and starting a second copy of this same program on
 * it with --replay. A headless run stops once the file is written and noted. True means the copy
 * was started, not that the replay went well.
 */
#include "platform/services/ReplayLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"

extern char** environ;

namespace qm {
namespace {

std::mutex gMutex;
std::vector<std::string> gPlayed;

}  // namespace

bool ReplayLauncher::Play(const std::string& record, const std::string& folder, std::string& error) {
  if (!Files::MakePrivateFolder(folder, error)) return false;
  // The name is fixed, so each call with the same folder replaces the record before it.
  const std::string file = folder + "/watch.qmrun";
  if (!Files::WriteAtomically(file, record, 0600, error)) return false;
  {
    std::lock_guard lock(gMutex);
    gPlayed.push_back(file);
  }
  if (Application::headless()) {
    EngineLog::Info("a world board run would play in a window of its own: " + file);
    return true;
  }
  char self[PATH_MAX];
  // readlink adds no terminating zero; one byte is held back for the one set below.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    error = std::string("cannot find this program: ") + std::strerror(errno);
    return false;
  }
  self[n] = 0;
  std::string flag = "--replay";
  std::string path = file;
  char* argv[] = {self, flag.data(), path.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so errno is not consulted here.
  if (const int e = ::posix_spawn(&pid, self, nullptr, nullptr, argv, environ)) {
    error = std::string("cannot start the replay: ") + std::strerror(e);
    return false;
  }
  // Nobody waits on the window: a thread of its own reaps it.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  EngineLog::Info("playing a world board run in a window of its own: " + file);
  return true;
}

// Holds every file written, including those of headless runs and of starts that failed afterwards.
const std::vector<std::string>& ReplayLauncher::played() { return gPlayed; }

}  // namespace qm
