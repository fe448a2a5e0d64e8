/*
 * Advances separate clocks for real, unscaled, game and fixed time; only real time ignores the cap
 * on long frames.
 */
#include "platform/core/Time.h"

#include <algorithm>

namespace qm {

void Time::Reset() {
  _time = _unscaledTime = _realtime = _fixedTime = 0;
  _deltaTime = _unscaledDeltaTime = 0;
  _fixedDeltaTime = 0.02f;
  _timeScale = 1.0f;
  _frameCount = 0;
  _fixedStepCount = 0;
  _inFixed = false;
  _targetFrameRate = -1;
}

void Time::BeginFrame(double realSeconds) {
  realSeconds = std::max(0.0, realSeconds);
  _realtime += realSeconds;
  // With a cap of 1/3 and a scale of 0.5, a 1 s frame adds 1 to real time, 0.333 to unscaled time
  // and 0.167 to game time.
  double capped = std::min(realSeconds, static_cast<double>(_maximumDeltaTime));
  _unscaledDeltaTime = static_cast<float>(capped);
  _unscaledTime += capped;
  _deltaTime = static_cast<float>(capped * _timeScale);
  _time += capped * _timeScale;
  ++_frameCount;
}

void Time::EnterFixedStep() {
  _fixedTime += _fixedDeltaTime;
  ++_fixedStepCount;
  _inFixed = true;
}

}  // namespace qm
