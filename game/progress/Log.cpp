/*
 * Puts the game's prefix in front of a message and passes the line to the engine log at the chosen
 * level.
 */
#include "game/progress/Log.h"

#include <string>

#include "platform/core/EngineLog.h"

namespace qm {

namespace {
void Write(LogLevel level, std::string_view message) {
  std::string line;
  // Reserving both lengths keeps the two appends to one allocation.
  line.reserve(Log::kPrefix.size() + message.size());
  line.append(Log::kPrefix).append(message);
  EngineLog::Write(level, line);
}
}  // namespace

void Log::print(std::string_view message) { Write(LogLevel::Info, message); }
void Log::warn(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::err(std::string_view message) { Write(LogLevel::Error, message); }

}  // namespace qm
