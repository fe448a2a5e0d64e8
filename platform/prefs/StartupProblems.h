#pragma once
// Problems found while starting up that the player should be told about on
// screen (a damaged save moved aside, progress that cannot be saved), not just
// on the log. Platform pieces report here; the screens show the list.

#include <string>
#include <vector>

namespace qm {

class StartupProblems {
 public:
  // Adds a message (also written to the log as an error).
  static void Report(const std::string& message);
  static const std::vector<std::string>& All();
  static bool Any() { return !All().empty(); }
  // The screens call this once the player has seen the list.
  static void Clear();
};

}  // namespace qm
