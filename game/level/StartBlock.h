#pragma once
// The first block of every run: when play begins its perch drops away. The
// drop is moved on the fixed step, not the frame, because the player may
// still stand on the perch as it goes: what the body meets must not depend
// on the frame rate, or a run would not replay.

#include "platform/core/Component.h"
#include "platform/core/Curve.h"

namespace qm {

class Transform;

class StartBlock : public Component {
 public:
  // Editor-set.
  Transform* perch = nullptr;
  float drop = 6.0f;         // how far the perch falls
  float dropSeconds = 0.8f;  // in this long
  Curve dropCurve;           // share of the drop by time; empty: linear

  void OnStarted();
  void ResetStartBlock();
  bool started() const { return _started; }
  void FixedUpdate() override;

 private:
  void PlacePerch(float share);
  bool _started = false;
  int _stepsSinceStart = 0;
};

}  // namespace qm
