#pragma once
// Stops the game at a chosen durable write: the game runs with the kill
// preload (tests/killat), which counts its fsync, fdatasync and rename calls
// and sends it SIGKILL just before the Nth.

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace qm::scenario {

struct KillAt {
  long at = 0;        // 0: count only
  std::string calls;  // "fsync,fdatasync,rename" by default
  std::string paths;  // only calls on paths holding one of these (comma-separated)
  std::string trace;  // a file that gets one line a counted call
  // The words to put before the game's command.
  std::string Prefix() const {
    std::string p =
        "LD_PRELOAD='" QM_KILLAT_LIB "' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ";
    p += "QM_KILL_AT=" + std::to_string(at) + " ";
    if (!calls.empty()) p += "QM_KILL_CALLS='" + calls + "' ";
    if (!paths.empty()) p += "QM_KILL_PATHS='" + paths + "' ";
    if (!trace.empty()) p += "QM_KILL_TRACE='" + trace + "' ";
    return p;
  }
  // The counted calls of a traced run, one "N call path" a line.
  static std::vector<std::string> Traced(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) lines.push_back(l);
    return lines;
  }
};

}  // namespace qm::scenario
