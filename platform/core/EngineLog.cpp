#include "platform/core/EngineLog.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace qm {

namespace {
constexpr size_t kRecentLines = 512;

struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  LogLevel consoleLevel = LogLevel::Info;
  bool console = true;
  std::deque<std::string> recent;
  std::vector<std::pair<int, EngineLog::Listener>> listeners;
  int nextId = 1;
};
LogState& S() {
  static LogState s;
  return s;
}
const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

void EngineLog::Write(LogLevel level, std::string_view line) {
  std::vector<Listener> listeners;
  {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.console && level >= s.consoleLevel)
      std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
    if (s.file) {
      std::fprintf(s.file, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
      std::fflush(s.file);
    }
    s.recent.emplace_back(line);
    if (s.recent.size() > kRecentLines) s.recent.pop_front();
    for (auto& [id, l] : s.listeners) listeners.push_back(l);
  }
  for (auto& l : listeners) l(level, line);
}

bool EngineLog::SetFile(const std::string& path) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
  return path.empty() || s.file != nullptr;
}

void EngineLog::SetConsoleLevel(LogLevel level) {
  std::lock_guard lock(S().mutex);
  S().consoleLevel = level;
}

void EngineLog::SetConsoleEnabled(bool on) {
  std::lock_guard lock(S().mutex);
  S().console = on;
}

std::vector<std::string> EngineLog::Recent() {
  std::lock_guard lock(S().mutex);
  return {S().recent.begin(), S().recent.end()};
}

void EngineLog::ClearRecent() {
  std::lock_guard lock(S().mutex);
  S().recent.clear();
}

int EngineLog::CountRecent(std::string_view line) {
  std::lock_guard lock(S().mutex);
  int n = 0;
  for (auto& l : S().recent) n += (l == line);
  return n;
}

int EngineLog::AddListener(Listener l) {
  std::lock_guard lock(S().mutex);
  int id = S().nextId++;
  S().listeners.emplace_back(id, std::move(l));
  return id;
}

void EngineLog::RemoveListener(int id) {
  std::lock_guard lock(S().mutex);
  auto& v = S().listeners;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == id) {
      v.erase(it);
      return;
    }
}

}  // namespace qm
