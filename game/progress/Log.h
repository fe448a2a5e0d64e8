#pragma once
// The game's own prefixed log lines: "[quillmere] " and the message, at
// information, warning or error level. Other messages go to the engine log
// directly, unprefixed.

#include <string_view>

namespace qm {

class Log {
 public:
  static constexpr std::string_view kPrefix = "[quillmere] ";
  static void print(std::string_view message);
  static void warn(std::string_view message);
  static void err(std::string_view message);
};

}  // namespace qm
