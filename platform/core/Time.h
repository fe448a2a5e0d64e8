#pragma once
// Engine time. The scene owns it (Scene::time()) and its loop advances it;
// components read it through their scene, so two scenes keep two clocks.
// Inside a fixed step, time() is that step's time and deltaTime() the fixed length.

#include <cstdint>

namespace qm {

class Time {
 public:
  float time() const { return static_cast<float>(_inFixed ? _fixedTime : _time); }
  double timeAsDouble() const { return _inFixed ? _fixedTime : _time; }
  float deltaTime() const { return _inFixed ? _fixedDeltaTime : _deltaTime; }
  float unscaledTime() const { return static_cast<float>(_unscaledTime); }
  double unscaledTimeAsDouble() const { return _unscaledTime; }
  float unscaledDeltaTime() const { return _unscaledDeltaTime; }
  float realtimeSinceStartup() const { return static_cast<float>(_realtime); }
  double realtimeSinceStartupAsDouble() const { return _realtime; }
  float fixedTime() const { return static_cast<float>(_fixedTime); }
  float fixedDeltaTime() const { return _fixedDeltaTime; }
  float timeScale() const { return _timeScale; }
  void SetTimeScale(float s) { _timeScale = s < 0.0f ? 0.0f : s; }
  int64_t frameCount() const { return _frameCount; }
  // Fixed steps run since start-up (the current one included, inside a step).
  int64_t fixedStepCount() const { return _fixedStepCount; }
  bool inFixedTimeStep() const { return _inFixed; }
  // Largest game-time step one frame may take; longer frames are cut to it.
  float maximumDeltaTime() const { return _maximumDeltaTime; }

  // The requested frame rate (frames per second); -1 means "as fast as allowed".
  int targetFrameRate() const { return _targetFrameRate; }
  void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

  // --- driven by the loop and by tests ---
  void Reset();
  // Starts a frame that took `realSeconds` of wall (or virtual) time.
  void BeginFrame(double realSeconds);
  // Whether another fixed step fits in the game time reached this frame.
  bool NextFixedStepDue() const { return _fixedTime + _fixedDeltaTime <= _time + 1e-9; }
  void EnterFixedStep();
  void ExitFixedStep() { _inFixed = false; }

 private:
  double _time = 0, _unscaledTime = 0, _realtime = 0, _fixedTime = 0;
  float _deltaTime = 0, _unscaledDeltaTime = 0;
  float _fixedDeltaTime = 0.02f, _timeScale = 1.0f, _maximumDeltaTime = 1.0f / 3.0f;
  int64_t _frameCount = 0, _fixedStepCount = 0;
  bool _inFixed = false;
  int _targetFrameRate = -1;
};

}  // namespace qm
