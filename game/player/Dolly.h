#pragma once
// The follow camera. Every fixed step it moves its object after the player's
// motion tracker, with a fixed framing offset and a small look-ahead along the
// body's motion, smoothed as one vector; it never slides left of a limit that
// depends on the screen's shape, and it widens the field of view at speed.
// At the end of a run its mode decides what it does: an electrocution opens
// the view and may tilt the rig, a drowning dips it, the finish line holds it
// at the point where the player crossed.

#include <cstdint>
#include <functional>

#include "game/player/ScreenShapeCorrection.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class MovingObject;
class Camera;
class AnimationController;

class Dolly : public Component {
 public:
  enum class Mode : int32_t { Normal = 0, Electrocuted = 1, Drowned = 2, TeleportedAway = 3 };

  // Names of the rig animation's bool parameters.
  static constexpr const char* DrownedParam = "Drowned";
  static constexpr const char* ElectrocutedParam = "Electrocuted";

  MovingObject* follow = nullptr;
  bool followX = true;
  bool followY = true;
  bool followZ = false;
  float prediction = 1.0f;  // look-ahead, in fixed steps of the tracker's motion
  Camera* cam = nullptr;
  AnimationController* anim = nullptr;
  bool enableCameraTiltOnElectrocuted = true;
  Vector3 followOffset;
  AspectCorrection minXPosForScreenShape;

  // Feel of the follow; the shipped values are the defaults.
  float positionSmoothTime = 0.2f;
  float fovSmoothTime = 0.3f;
  float normalFieldOfView = 60.0f;
  float wideFieldOfView = 70.0f;
  float fovSpeedLow = 0.15f;  // world units per fixed step at which widening begins
  float fovSpeedHigh = 0.2f;  // ... and at which it is complete
  // A death shakes the camera for shakeSeconds (world units, a decaying
  // wobble at shakeHz) and rumbles a plugged-in pad. With reduceMotion
  // answering true, there is no shake and no tilt; the rumble stays.
  float shakeAmplitude = 0.0f;
  float shakeSeconds = 0.0f;
  float shakeHz = 20.0f;
  float rumbleLow = 0.0f, rumbleHigh = 0.0f;  // 0..1
  float rumbleSeconds = 0.0f;
  std::function<bool()> reduceMotion;

  void SetMode(Mode m);
  void ResetDolly();

  Mode mode() const { return _mode; }
  Vector3 startPos() const { return _startPos; }
  Vector3 currentFollowPos() const { return _currentFollowPos; }

  int executionOrder() const override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void SetAnimBool(int id, bool value);

  Vector3 _offset;
  Vector3 _velocity;
  float _fovVelocity = 0.0f;
  Vector3 _startPos;
  Mode _mode = Mode::Normal;
  bool _firstUpdate = true;
  Vector3 _currentFollowPos;
  bool Reduced() const { return reduceMotion && reduceMotion(); }
  void StartShake();
  float _shakeT = -1;             // unscaled seconds into the shake; below 0 when still
  Vector3 _shakeOffset, _shaken;  // the offset last added to the camera, and where it left it
};

}  // namespace qm
