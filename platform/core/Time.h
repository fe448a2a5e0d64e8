#pragma once
// Engine time. The loop advances it; everything reads it here.
// Inside a fixed step, time() is that step's time and deltaTime() the fixed length.

#include <cstdint>

namespace qm {

class Time {
 public:
  static float time() { return static_cast<float>(_inFixed ? _fixedTime : _time); }
  static double timeAsDouble() { return _inFixed ? _fixedTime : _time; }
  static float deltaTime() { return _inFixed ? _fixedDeltaTime : _deltaTime; }
  static float unscaledTime() { return static_cast<float>(_unscaledTime); }
  static double unscaledTimeAsDouble() { return _unscaledTime; }
  static float unscaledDeltaTime() { return _unscaledDeltaTime; }
  static float realtimeSinceStartup() { return static_cast<float>(_realtime); }
  static double realtimeSinceStartupAsDouble() { return _realtime; }
  static float fixedTime() { return static_cast<float>(_fixedTime); }
  static float fixedDeltaTime() { return _fixedDeltaTime; }
  static float timeScale() { return _timeScale; }
  static void SetTimeScale(float s) { _timeScale = s < 0.0f ? 0.0f : s; }
  static int64_t frameCount() { return _frameCount; }
  // Fixed steps run since start-up (the current one included, inside a step).
  static int64_t fixedStepCount() { return _fixedStepCount; }
  static bool inFixedTimeStep() { return _inFixed; }
  // Largest game-time step one frame may take; longer frames are cut to it.
  static float maximumDeltaTime() { return _maximumDeltaTime; }

  // The requested frame rate (frames per second); -1 means "as fast as allowed".
  static int targetFrameRate() { return _targetFrameRate; }
  static void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

  // --- driven by the loop and by tests ---
  static void Reset();
  // Starts a frame that took `realSeconds` of wall (or virtual) time.
  static void BeginFrame(double realSeconds);
  // Whether another fixed step fits in the game time reached this frame.
  static bool NextFixedStepDue() { return _fixedTime + _fixedDeltaTime <= _time + 1e-9; }
  static void EnterFixedStep();
  static void ExitFixedStep() { _inFixed = false; }

 private:
  static inline double _time = 0, _unscaledTime = 0, _realtime = 0, _fixedTime = 0;
  static inline float _deltaTime = 0, _unscaledDeltaTime = 0;
  static inline float _fixedDeltaTime = 0.02f, _timeScale = 1.0f, _maximumDeltaTime = 1.0f / 3.0f;
  static inline int64_t _frameCount = 0, _fixedStepCount = 0;
  static inline bool _inFixed = false;
  static inline int _targetFrameRate = -1;
};

}  // namespace qm
