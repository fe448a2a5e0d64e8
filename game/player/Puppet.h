#pragma once
// Poses the visible body on the physics body every fixed step: leans it with
// the rope, spins it forward one to three turns after a release and brings it
// back upright, keeps it turning after death, and feeds the animation
// controller the rope state, the centrifugal pull and the roll rate. Keeps
// the rest pose so that a reset undoes whatever the ragdoll did.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class AudioSource;
class MovingObject;
class PlayerController2D;
class PlayerAttachments;
class AnimationController;

class Puppet : public Component {
 public:
  PlayerAttachments* attachments = nullptr;
  MovingObject* movement = nullptr;
  AnimationController* limbs = nullptr;
  PlayerController2D* player = nullptr;
  float extra1SpinSpeed = 5.5f;
  float extra2SpinSpeed = 7.5f;
  AudioSource* gemSound = nullptr;
  Transform* model = nullptr;  // the model placed and turned

  // Animation parameter ids.
  static const int kPlaying, kOnRope, kCentrifugal, kElectrocuted, kRoll;

  // Set only: they go straight to the animation controller.
  void IsPlaying(bool on);
  void IsElectrocuted(bool on);
  float RotateSpeed() const { return _ropeRotateVelocity; }
  float CentrifugalForce() const { return _currentCentrifugal; }
  std::string AngleDebug() const;

  void Start() override;
  int executionOrder() const override;
  void PullStrings(bool onJoint, Vector3 wp, float ropeAngle, bool isDead);
  void ResetPositions();
  void KillRotation();

  float currentAngle() const { return _currentAngle; }
  float targetAngle() const { return _targetAngle; }
  bool spinning() const { return _doSpinLerp; }
  float spinDuration() const { return _spinDuration; }

 private:
  float _currentAngle = 0;
  float _targetAngle = 0;
  float _ropeRotateVelocity = 0;
  float _currentCentrifugal = 0;
  float _targetCentrifugal = 0;
  float _centrifugalVelocity = 0;
  struct Pose {
    Transform* t;
    Vector3 position;
    Quaternion rotation;
  };
  std::vector<Pose> _snapshotPose;  // the rest pose of the model and its active parts
  bool _wasOnJoint = false;
  float _rollTarget = 0;
  bool _doSpinLerp = false;
  double _startSpinLerp = 0;
  float _startSpinLerpAngle = 0;
  float _spinDuration = 0;
};

}  // namespace qm
