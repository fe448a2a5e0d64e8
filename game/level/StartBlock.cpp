/*
 * Lowers the perch by a count of fixed steps since OnStarted, and puts it back on reset.
 */
#include "game/level/StartBlock.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace qm {

void StartBlock::OnStarted() {
  _started = true;
  _stepsSinceStart = 0;
}

void StartBlock::ResetStartBlock() {
  _started = false;
  _stepsSinceStart = 0;
  PlacePerch(0);
}

void StartBlock::FixedUpdate() {
  if (!_started || !perch) return;
  ++_stepsSinceStart;
  // Time is capped at dropSeconds, so the perch then holds its place. At 0.4 of 0.8 s a linear
  // share of 0.5 puts it at y = -3.
  const float t = std::min(dropSeconds, static_cast<float>(_stepsSinceStart) * scene().time().fixedDeltaTime());
  const float share = !dropCurve.empty() ? dropCurve.Evaluate(t) : (dropSeconds > 0 ? t / dropSeconds : 1.0f);
  PlacePerch(share);
}

void StartBlock::PlacePerch(float share) {
  if (perch) perch->SetLocalPosition({0, -drop * share, 0});
}

}  // namespace qm
