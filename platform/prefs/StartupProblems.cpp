/*
 * Collects messages in one process-wide list, in the order they are reported, and logs each as an
 * error.
 */
#include "platform/prefs/StartupProblems.h"

#include <mutex>

#include "platform/core/EngineLog.h"

namespace qm {

namespace {
std::mutex g_mutex;
std::vector<std::string>& List() {
  static std::vector<std::string> list;
  return list;
}
}  // namespace

void StartupProblems::Report(const std::string& message) {
  {
    std::lock_guard lock(g_mutex);
    List().push_back(message);
  }
  // Logged after the lock is released.
  EngineLog::Error(message);
}

const std::vector<std::string>& StartupProblems::All() { return List(); }

void StartupProblems::Clear() {
  std::lock_guard lock(g_mutex);
  List().clear();
}

}  // namespace qm
