/*
 * Each pass takes in the queued routines, steps the live ones from the back of the list, and then
 * sweeps out those that ended.
 */
#include "platform/core/StepScheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/EngineLog.h"

namespace qm {

StepScheduler::StepScheduler() {
  _live.reserve(64);
  _queued.reserve(64);
}

void StepScheduler::Run(Routine r) {
  // An invalid routine is dropped silently.
  if (r.valid()) _queued.push_back(std::move(r));
}

void StepScheduler::Pass() {
  if (!_queued.empty()) {
    for (auto& r : _queued) _live.push_back(std::move(r));
    _queued.clear();
  }
  // Newest first. Routines started from inside a step land in _queued.
  bool ended = false;
  for (size_t i = _live.size(); i-- > 0;) {
    std::string error;
    if (!_live[i].Step(&error)) {
      if (!error.empty()) EngineLog::Error("Stepped routine failed: " + error);
      // Emptied in place, since erasing here would shift the list under the loop; the sweep below
      // removes it.
      _live[i].Reset();
      ended = true;
    }
  }
  if (ended)
    _live.erase(std::remove_if(_live.begin(), _live.end(), [](const Routine& r) { return !r.valid(); }), _live.end());
}

void StepScheduler::Clear() {
  _live.clear();
  _queued.clear();
}

}  // namespace qm
