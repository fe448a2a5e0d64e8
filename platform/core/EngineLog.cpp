#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

namespace qm {

namespace {
constexpr size_t kRecentLines = 512;
// Room each kept line has from the start; a longer one widens its slot.
constexpr size_t kRecentLineRoom = 120;

// The log file is kept bounded: past this size it is rotated to .1, .2, .3
// (the oldest dropped), at a session's start and in a long session.
constexpr long kRotateAt = 2L << 20;
constexpr int kKeptLogs = 3;

struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  std::string path;
  long written = 0;  // bytes in the file
  LogLevel consoleLevel = LogLevel::Info;
  bool console = true;
  // The newest lines in a ring of slots made all at once with the first
  // line, so that a long session's log holds the same memory throughout.
  std::vector<std::string> recent;
  size_t oldest = 0, count = 0;
  // Hands out the slot for the next line with its old text still in it, so the caller must
  // overwrite it while holding the mutex. Once 512 lines are kept the oldest slot is reused: with
  // oldest at 511, slot 511 is returned and oldest wraps to 0.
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
// Wall-clock local time with milliseconds: the moment a line was written.
void Stamp(char (&out)[32]) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm local{};
  const std::time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  const size_t n = std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(out + n, sizeof out - n, ".%03d", static_cast<int>(tv.tv_usec / 1000));
}

// Moves quillmere.log to .1, .1 to .2, ..., dropping the last kept.
void Rotate(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path + "." + std::to_string(kKeptLogs), ec);
  for (int i = kKeptLogs - 1; i >= 1; --i)
    std::filesystem::rename(path + "." + std::to_string(i), path + "." + std::to_string(i + 1), ec);
  std::filesystem::rename(path, path + ".1", ec);
}

void OpenFile(LogState& s) {
  s.file = Files::OpenPrivateAppend(s.path);
  s.written = 0;
  if (s.file) {
    std::fseek(s.file, 0, SEEK_END);
    s.written = std::ftell(s.file);
  }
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
      char when[32];
      Stamp(when);
      const int n =
          std::fprintf(s.file, "%s %s%.*s\n", when, Prefix(level), static_cast<int>(line.size()), line.data());
      std::fflush(s.file);
      if (n > 0) s.written += n;
      if (s.written > kRotateAt) {
        std::fclose(s.file);
        Rotate(s.path);
        OpenFile(s);
      }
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
  s.file = nullptr;
  s.path = path;
  if (path.empty()) return true;
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) > static_cast<uintmax_t>(kRotateAt) && !ec) Rotate(path);
  OpenFile(s);
  return s.file != nullptr;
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
  // Slots keep their text and buffers; only the indices say what is live.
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
  // Ids are not reused, so removing an old id a second time does nothing.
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
