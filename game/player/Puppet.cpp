/*
 * Turns the visible model about z to follow the rope, roll after a release or keep turning after
 * death, and passes the matching parameters to the animation controller. Start records the rest
 * pose that ResetPositions puts back. PullStrings does the work of a step: it picks a target angle
 * from the rope and death state, moves the current angle there by a timed roll or by damping, then
 * places the model.
 */
#include "game/player/Puppet.h"

#include <cmath>
#include <cstdio>

#include "game/ExecutionOrder.h"
#include "game/player/MovingObject.h"
#include "game/player/PlayerAttachments.h"
#include "game/player/PlayerController2D.h"
#include "game/player/Util.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SmoothDamp.h"
#include "platform/core/Transform.h"

namespace qm {

const int Puppet::kPlaying = AnimationController::StringToHash("Playing");
const int Puppet::kOnRope = AnimationController::StringToHash("On rope");
const int Puppet::kCentrifugal = AnimationController::StringToHash("Centrifugal");
const int Puppet::kElectrocuted = AnimationController::StringToHash("Electrocuted");
const int Puppet::kRoll = AnimationController::StringToHash("Roll");

int Puppet::executionOrder() const { return ExecutionOrder::Puppet; }

void Puppet::IsPlaying(bool on) {
  if (limbs) limbs->SetBool(kPlaying, on);
}

void Puppet::IsElectrocuted(bool on) {
  if (limbs) limbs->SetBool(kElectrocuted, on);
}

std::string Puppet::AngleDebug() const {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f -> %.2f", static_cast<double>(_currentAngle),
                static_cast<double>(_targetAngle));
  return text;
}

void Puppet::Start() {
  _snapshotPose.clear();
  if (model) {
    // Walks the tree with its own stack; an inactive part is skipped together with everything
    // under it. Poses are local, so they hold wherever the model stands.
    std::vector<Transform*> stack{model};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      if (!t->gameObject().activeSelf()) continue;
      _snapshotPose.push_back({t, t->localPosition(), t->localRotation()});
      for (Transform* c : t->children()) stack.push_back(c);
    }
  }
  _wasOnJoint = false;
  _doSpinLerp = false;
  if (attachments) attachments->DisableAll();
}

void Puppet::KillRotation() {
  _ropeRotateVelocity = 0;
  _currentCentrifugal = 0;
  _targetCentrifugal = 0;
  _centrifugalVelocity = 0;
  _targetAngle = _currentAngle;
}

void Puppet::PullStrings(bool onJoint, Vector3 wp, float ropeAngle, bool isDead) {
  const float dt = scene().time().deltaTime();
  const double now = scene().time().timeAsDouble();  // exact on the step clock
  if (limbs) limbs->SetBool(kOnRope, onJoint);

  const float speedX = movement ? movement->speed.x : 0.0f;
  if (onJoint) {
    // Catching a rope cancels a spin and snaps the model to the rope.
    if (_doSpinLerp) {
      _doSpinLerp = false;
      _currentAngle = ropeAngle;
    }
    // Drops whole turns left over from a roll, so that the damping doesn't unwind them: 370
    // becomes 10, and 300 becomes -60.
    const float a = std::fmod(_currentAngle + 360.0f, 360.0f);
    _currentAngle = a > 270.0f ? a - 360.0f : a;
    _targetAngle = ropeAngle;
  } else if (isDead) {
    // Moving the target on by the current velocity keeps the damping from settling, so the body
    // goes on turning.
    _targetAngle += _ropeRotateVelocity * dt;
  } else if (_wasOnJoint) {
    // The step after a release: whole turns forward plus the way back to upright.
    _rollTarget = Util::ShortestRotate(_currentAngle, 0);
    // The roll's clock starts at zero on this step, so the turn for the step comes from the
    // velocity the rope left.
    _currentAngle += _ropeRotateVelocity * dt;
    const float v = std::fabs(speedX);
    // With the default thresholds a speed of 5 gives one turn, 6 gives two, and 8 gives three in
    // 1.2 times the duration. Speed counts the same in either direction.
    float turns = v > extra1SpinSpeed ? 720.0f : 360.0f;
    _spinDuration = player ? player->rotationDampingOffRope : 1.0f;
    if (v > extra2SpinSpeed) {
      turns += 360.0f;
      _spinDuration *= 1.2f;
    }
    _targetAngle = _currentAngle + _rollTarget + (_ropeRotateVelocity > 0 ? turns : -turns);
    _doSpinLerp = true;
    _startSpinLerp = now;
    _startSpinLerpAngle = _currentAngle;
  }

  // The pull grows with the square of the speed: at 6 the target is 36 / 120 = 0.3, and it is full
  // from about 11.
  _targetCentrifugal = onJoint ? Util::RemapClamped(speedX * speedX, 0, 120, 0, 1) : 0.0f;
  _currentCentrifugal = SmoothDamp(_currentCentrifugal, _targetCentrifugal, _centrifugalVelocity, 0.2f, dt);
  if (limbs) limbs->SetFloat(kCentrifugal, _currentCentrifugal * _currentCentrifugal);

  if (_doSpinLerp) {
    // A duration of zero finishes the roll at once instead of dividing by zero.
    const float t = _spinDuration > 0 ? Mathf::Clamp01(static_cast<float>(now - _startSpinLerp) / _spinDuration) : 1.0f;
    if (t >= 1.0f) _doSpinLerp = false;
    const float e = player ? player->rollEasing.Evaluate(t) : t;
    const float prev = _currentAngle;
    _currentAngle = _startSpinLerpAngle + (_targetAngle - _startSpinLerpAngle) * Mathf::Clamp01(e);
    // Measured from the angle actually turned, so the roll parameter and the damping that takes
    // over after the roll carry on from the real speed.
    _ropeRotateVelocity = dt > 0 ? (_currentAngle - prev) / dt : 0.0f;
  } else {
    const float damping = player ? (onJoint ? player->rotationDampingOnRope : player->rotationDampingOffRope) : 0.3f;
    _currentAngle = SmoothDamp(_currentAngle, _targetAngle, _ropeRotateVelocity, damping, dt);
  }

  if (model) model->SetPositionAndRotation(wp, Quaternion::Euler(0, 0, _currentAngle));
  if (limbs) limbs->SetFloat(kRoll, Util::RemapClamped(_ropeRotateVelocity, -200, 200, -1, 1));
  _wasOnJoint = onJoint;
}

void Puppet::ResetPositions() {
  for (const Pose& p : _snapshotPose)
    if (p.t->gameObject().activeInHierarchy()) p.t->SetLocalPositionAndRotation(p.position, p.rotation);
  // Left true, this would make the next step off the rope look like a release and start a roll.
  _wasOnJoint = false;
  _doSpinLerp = false;
  _ropeRotateVelocity = 0;
  _currentCentrifugal = 0;
  _targetCentrifugal = 0;
  _centrifugalVelocity = 0;
  _currentAngle = 0;
  _targetAngle = 0;
  if (model) model->gameObject().SetActive(true);
}

}  // namespace qm
