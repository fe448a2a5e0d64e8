#pragma once
// Poses the visible body: turns the model with the rope and settles it back
// upright in flight, and keeps the rest pose to put the body back in.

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
  AudioSource* gemSound = nullptr;
  Transform* model = nullptr;  // the transform that is turned

  bool IsPlaying = false;
  bool IsElectrocuted = false;

  void Start() override;
  void PullStrings(bool onJoint, Vector3 position, float ropeAngle, bool isDead);
  void ResetPositions();
  void KillRotation() { _ropeRotateVelocity = 0; _frozen = true; }
  float currentAngle() const { return _currentAngle; }

 private:
  float _currentAngle = 0;
  float _ropeRotateVelocity = 0;
  bool _frozen = false;
  struct Pose {
    Transform* t;
    Vector3 position;
    Quaternion rotation;
  };
  std::vector<Pose> _snapshotPose;  // the rest pose of every part under the model
};

}  // namespace qm
