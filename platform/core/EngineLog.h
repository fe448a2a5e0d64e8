#pragma once
// The engine log: levelled lines to stderr and to a log file in the data folder.
// Tests and the headless summary can look back at recent lines.

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

class EngineLog {
 public:
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  // Opens (appends to) a log file; an empty path closes it. False when the
  // file cannot be opened (the log then goes to stderr only).
  static bool SetFile(const std::string& path);
  // Lines below this level do not reach stderr (the file still gets them).
  static void SetConsoleLevel(LogLevel level);
  static void SetConsoleEnabled(bool on);

  // The most recent lines (up to a fixed number), oldest first.
  static std::vector<std::string> Recent();
  static void ClearRecent();
  // Count of recent lines exactly equal to `line`.
  static int CountRecent(std::string_view line);

  using Listener = std::function<void(LogLevel, std::string_view)>;
  static int AddListener(Listener l);
  static void RemoveListener(int id);
};

// Builds a string from streamable parts: Str("x = ", 3).
template <class... Args>
std::string Str(const Args&... args) {
  std::ostringstream os;
  (os << ... << args);
  return os.str();
}

}  // namespace qm
