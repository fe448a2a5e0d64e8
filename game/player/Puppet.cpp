#include "game/player/Puppet.h"

#include "game/player/PlayerController2D.h"
#include "platform/core/SmoothDamp.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace qm {

void Puppet::PullStrings(bool onJoint, Vector3, float ropeAngle, bool isDead) {
  if (!model) return;
  float dt = Time::deltaTime();
  if (isDead) {
    // Keep turning at the last rate, as a limp body does.
    if (!_frozen) _currentAngle += _ropeRotateVelocity * dt;
  } else {
    _frozen = false;
    float target = onJoint ? ropeAngle : 0.0f;
    float damping = player ? (onJoint ? player->rotationDampingOnRope : player->rotationDampingOffRope) : 0.3f;
    float goal = _currentAngle + Mathf::DeltaAngle(_currentAngle, target);
    _currentAngle = SmoothDamp(_currentAngle, goal, _ropeRotateVelocity, damping, dt);
  }
  // The model faces the rope in world space, whatever the body under it does.
  model->SetRotation(Quaternion::Euler(0, 0, _currentAngle));
}

void Puppet::Start() {
  if (!model) return;
  std::vector<Transform*> stack{model};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    _snapshotPose.push_back({t, t->localPosition(), t->localRotation()});
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

void Puppet::ResetPositions() {
  for (const Pose& p : _snapshotPose) p.t->SetLocalPositionAndRotation(p.position, p.rotation);
  _currentAngle = 0;
  _ropeRotateVelocity = 0;
  _frozen = false;
  if (model) model->SetLocalRotation(Quaternion::identity());
}

}  // namespace qm
