#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace qm {

namespace {
constexpr size_t kRecentLines = 512;
// Room each kept line has from the start; a longer one widens its slot.
constexpr size_t kRecentLineRoom = 120;

struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  LogLevel consoleLevel = LogLevel::Info;
  bool console = true;
  // The newest lines in a ring of slots made all at once with the first
  // line, so that a long session's log holds the same memory throughout.
  std::vector<std::string> recent;
  size_t oldest = 0, count = 0;
  std::string& NextSlot() {
    if (recent.empty()) {
      recent.resize(kRecentLines);
      for (std::string& slot : recent) slot.reserve(kRecentLineRoom);
    }
    if (count < kRecentLines) return recent[(oldest + count++) % kRecentLines];
    std::string& slot = recent[oldest];
    oldest = (oldest + 1) % kRecentLines;
    return slot;
  }
  template <class F>
  void ForEachRecent(F&& f) const {
    for (size_t i = 0; i < count; ++i) f(recent[(oldest + i) % kRecentLines]);
  }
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
    s.NextSlot().assign(line);
    for (auto& [id, l] : s.listeners) listeners.push_back(l);
  }
  for (auto& l : listeners) l(level, line);
}

bool EngineLog::SetFile(const std::string& path) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : Files::OpenPrivateAppend(path);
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
  std::vector<std::string> lines;
  lines.reserve(S().count);
  S().ForEachRecent([&lines](const std::string& l) { lines.push_back(l); });
  return lines;
}

void EngineLog::ClearRecent() {
  std::lock_guard lock(S().mutex);
  S().oldest = S().count = 0;
}

int EngineLog::CountRecent(std::string_view line) {
  std::lock_guard lock(S().mutex);
  int n = 0;
  S().ForEachRecent([&](const std::string& l) { n += (l == line); });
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
