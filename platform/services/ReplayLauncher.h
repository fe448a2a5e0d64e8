#pragma once
// Plays a run record in a game of its own: this program again, with
// `--replay`, in its own window (and its own temporary data folder). The
// record is written to `folder` first; the program is started with an
// argument vector, never through a shell. Headless runs only log it.

#include <string>
#include <vector>

namespace qm {

class ReplayLauncher {
 public:
  // False with `error` when the record cannot be written or the game
  // cannot be started.
  static bool Play(const std::string& record, const std::string& folder, std::string& error);
  // Records played (or logged) since start-up, oldest first; for tests.
  static const std::vector<std::string>& played();
};

}  // namespace qm
