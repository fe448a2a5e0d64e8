#pragma once
// The frame-budgeted stepped-routine scheduler. Rules it keeps:
//  - Run() only queues a routine; its first step is at the next pass.
//  - One pass per fixed step (or per frame, by phase); every live routine
//    takes exactly one step per pass, newest first.
//  - A routine started during a pass first steps in the next pass.
//  - Whatever a routine awaits, it resumes at the next pass; no budget ever
//    postpones a step.
//  - A failure inside a step is logged and ends that routine only.
//  - Routines belong to no component: deactivating objects does not stop them.

#include <cstddef>
#include <vector>

#include "platform/core/Routine.h"

namespace qm {

class StepScheduler {
 public:
  enum class Phase { FixedStep, Frame };

  StepScheduler();
  void SetPhase(Phase p) { _phase = p; }
  Phase phase() const { return _phase; }

  void Run(Routine r);
  // One pass: the loop calls this once per fixed step or frame, by phase.
  void Pass();

  size_t liveCount() const { return _live.size() + _queued.size(); }
  void Clear();

 private:
  Phase _phase = Phase::Frame;
  std::vector<Routine> _live;    // oldest first
  std::vector<Routine> _queued;  // started since the last pass began
};

}  // namespace qm
