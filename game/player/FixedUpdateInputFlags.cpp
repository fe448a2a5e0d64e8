#include "game/player/FixedUpdateInputFlags.h"

#include "game/ExecutionOrder.h"
#include "game/player/InputTap.h"
#include "game/player/TouchCatcher.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"

namespace qm {

int FixedUpdateInputFlags::executionOrder() const { return ExecutionOrder::FixedUpdateInputFlags; }

void FixedUpdateInputFlags::Start() { _useTouchCatcher = touchCatcher != nullptr; }

void FixedUpdateInputFlags::FixedUpdate() {
  Sample(_useTouchCatcher ? touchCatcher->MouseDown() : Input::primaryHeld());
}

void FixedUpdateInputFlags::Sample(bool m) {
  if (_ignoreUntilUp) {
    if (m) {
      m = false;
    } else if (!_prevMb0) {
      _ignoreUntilUp = false;
    }
  }
  // The tap hears what the game acts on (a press held over a pause is not play).
  if (tap) m = tap->OnSample(m);
  // Times in double: the step clock is exact there, so a hold lasts the same
  // early or late in a session.
  const double now = scene().time().timeAsDouble();
  _heldMb0 = m;
  if (_prevMb0) {
    _startPressMb0 = false;
    if (!m) {
      _endPressMb0 = true;
      _prevMb0 = false;
      return;
    }
    _endPressMb0 = false;
    _heldMb0Time = static_cast<float>(now - _startHoldM0Time);
    _prevMb0 = true;
  } else if (!m) {
    _startPressMb0 = false;
    _endPressMb0 = false;
    _prevMb0 = false;
  } else {
    _startPressMb0 = true;
    _startHoldM0Time = now;
    _endPressMb0 = false;
    _heldMb0Time = static_cast<float>(now - _startHoldM0Time);
    _prevMb0 = true;
  }
}

void FixedUpdateInputFlags::Clear() {
  _prevMb0 = false;
  _startPressMb0 = false;
  _endPressMb0 = false;
  _heldMb0Time = 0;
  _startHoldM0Time = scene().time().timeAsDouble();
}

void FixedUpdateInputFlags::MarkAwaitReleaseTime() { _markedReleaseTime = scene().time().timeAsDouble(); }

bool FixedUpdateInputFlags::HasPassedMarkedReleaseTime() const {
  return _heldMb0Time < static_cast<float>(scene().time().timeAsDouble() - _markedReleaseTime);
}

}  // namespace qm
