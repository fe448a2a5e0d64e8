#pragma once
// Samples the game's one input once per fixed step and turns it into
// per-step flags: pressed this step, released this step, held, and for how long.

#include "platform/core/Component.h"

namespace qm {

class TouchCatcher;

class InputTap;

class FixedUpdateInputFlags : public Component {
 public:
  TouchCatcher* touchCatcher = nullptr;  // optional: when set it is the input source
  InputTap* tap = nullptr;               // optional: hears, or replaces, each sampled step

  bool StartPressMb0() const { return _startPressMb0; }
  bool EndPressMb0() const { return _endPressMb0; }
  bool HeldMb0() const { return _heldMb0; }
  float HeldMb0Time() const { return _heldMb0Time; }
  bool HasPassedMarkedReleaseTime() const;

  // Forgets the current hold; if the input is still down the next sample is a fresh press.
  void Clear();
  void MarkAwaitReleaseTime();
  // The press now down is not play input: it reads as up until it is let go
  // (with nothing down, nothing changes).
  void IgnoreUntilReleased() { _ignoreUntilUp = true; }

  // One sample with the given source value (the fixed step calls it with the real source).
  void Sample(bool m);

  void Start() override;
  void FixedUpdate() override;
  int executionOrder() const override;

 private:
  bool _ignoreUntilUp = false;
  bool _prevMb0 = false;
  bool _startPressMb0 = false;
  bool _endPressMb0 = false;
  bool _heldMb0 = false;
  double _startHoldM0Time = 0;
  double _markedReleaseTime = 0;
  bool _useTouchCatcher = false;
  float _heldMb0Time = 0;
};

}  // namespace qm
