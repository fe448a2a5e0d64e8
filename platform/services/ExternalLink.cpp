#include "platform/services/ExternalLink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"

extern char** environ;

namespace qm {

namespace {
std::string& Opener() {
  static std::string program = "xdg-open";
  return program;
}
std::vector<std::string>& Opened() {
  static std::vector<std::string> links;
  return links;
}

// The opener is reaped on a thread of its own: its failures (logged where
// they are seen) cross to the game's thread through this queue.
std::mutex g_failureLock;
std::deque<std::string> g_failures;
void NoteFailure(std::string why) {
  std::lock_guard<std::mutex> lock(g_failureLock);
  if (g_failures.size() < 16) g_failures.push_back(std::move(why));
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}
}  // namespace

bool ExternalLink::IsAllowed(std::string_view url) {
  size_t rest;
  if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else
    return false;
  // A host must follow the scheme.
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;  // spaces and control characters never belong in a link
  return true;
}

bool ExternalLink::Open(std::string_view url) {
  if (!IsAllowed(url)) {
    EngineLog::Warning(Str("Refused to open link '", url, "': only http and https links are opened"));
    return false;
  }
  std::string link(url);
  Opened().push_back(link);
  if (Application::headless()) {
    EngineLog::Info("Open link (headless, not opened): " + link);
    return true;
  }
  std::string program = Opener();
  std::vector<char*> argv{program.data(), link.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    std::string why = Str("Could not open link ", link, " with ", program, ": ", std::strerror(rc));
    EngineLog::Error(why);
    NoteFailure(why);
    return false;
  }
  EngineLog::Info("Opened link " + link);
  // Reap the opener when it exits so that no zombie is left behind; a
  // failed exit means no browser took the link.
  std::thread([pid, link, program] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::string why = Str("Could not open link ", link, ": ", program, " failed (exit status ",
                            WIFEXITED(status) ? WEXITSTATUS(status) : -1, ")");
      EngineLog::Error(why);
      NoteFailure(why);
    }
  }).detach();
  return true;
}

void ExternalLink::SetOpenerProgram(std::string program) { Opener() = std::move(program); }
const std::string& ExternalLink::openerProgram() { return Opener(); }
const std::vector<std::string>& ExternalLink::opened() { return Opened(); }
void ExternalLink::ClearOpened() { Opened().clear(); }

std::string ExternalLink::TakeFailure() {
  std::lock_guard<std::mutex> lock(g_failureLock);
  if (g_failures.empty()) return "";
  std::string f = std::move(g_failures.front());
  g_failures.pop_front();
  return f;
}

}  // namespace qm
