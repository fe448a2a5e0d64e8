#include "game/player/PuppetRig.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/RagdollLimb.h"

namespace qm {

PuppetRig::Angles PuppetRig::PoseAngles(Pose p) {
  // Left limbs hang at -x, so raising them sideways turns them clockwise.
  switch (p) {
    case Pose::Idle: return {{{0, 0, 0}, {0, 0, -8}, {0, 0, 8}, {0, 0, 2}, {0, 0, -2}}};
    case Pose::Hanging:  // both hands up on the rope, legs loose under
      return {{{-10, 0, 0}, {0, 0, -168}, {0, 0, 168}, {-18, 0, 6}, {-12, 0, -6}}};
    case Pose::Flying:  // arms reaching forward and out, legs trailing
      return {{{8, 0, 0}, {-35, 0, -115}, {-35, 0, 115}, {22, 0, 10}, {30, 0, -10}}};
    case Pose::Spinning:  // tucked into a ball
      return {{{-20, 0, 0}, {-75, 0, -25}, {-75, 0, 25}, {-95, 0, 8}, {-95, 0, -8}}};
    case Pose::Zapped:  // stiff and spread
      return {{{15, 0, 0}, {0, 0, -70}, {0, 0, 70}, {0, 0, 22}, {0, 0, -22}}};
  }
  return {};
}

PuppetRig::Angles PuppetRig::LeanAngles() {
  // Arms locked straight over the head, head thrown back, legs straight and
  // together, flung out behind: the body arched out by the swing's pull.
  return {{{-16, 0, 0}, {-6, 0, -176}, {-6, 0, 176}, {-50, 0, 2}, {-46, 0, -2}}};
}

void PuppetRig::SetLean(float w) { _lean = std::clamp(w, 0.0f, 1.0f); }
void PuppetRig::SetTuck(float w) { _tuck = std::clamp(w, 0.0f, 1.0f); }

void PuppetRig::Bind() {
  for (Bone& b : bones)
    if (b.bone) {
      b.restPosition = b.bone->localPosition();
      b.restRotation = b.bone->localRotation();
    }
}

void PuppetRig::SetPose(Pose p) { _pose = p; }

PuppetRig::Angles PuppetRig::TargetAngles() const {
  Angles a = PoseAngles(_pose);
  if (_pose == Pose::Hanging) {
    const Angles out = LeanAngles();
    for (size_t j = 0; j < a.size(); ++j) a[j] = a[j] + (out[j] - a[j]) * _lean;
  } else if (_pose == Pose::Spinning) {
    const float tight = 1 + 0.15f * _tuck;
    for (Vector3& j : a) j = j * tight;
  } else if (_pose == Pose::Zapped) {
    // A shake from a fixed pattern of the rig's own clock: no draw from the
    // shared random source, which the course depends on.
    for (int j = 0; j < kJointCount; ++j) {
      const float phase = _clock * 47.0f + static_cast<float>(j) * 1.7f;
      a[static_cast<size_t>(j)].z += 14.0f * std::sin(phase) * std::cos(phase * 0.61f);
      a[static_cast<size_t>(j)].x += 8.0f * std::sin(phase * 1.3f);
    }
  }
  return a;
}

void PuppetRig::LateUpdate() {
  const float dt = scene().time().deltaTime();
  _clock += dt;
  const Angles target = TargetAngles();
  const float k = easeTime > 0 ? 1.0f - std::exp(-dt / easeTime) : 1.0f;
  for (int j = 0; j < kJointCount; ++j) {
    const Bone& b = bones[static_cast<size_t>(j)];
    const bool loose = b.limb && !b.limb->isKinematic();
    Vector3& a = _angles[static_cast<size_t>(j)];
    // Back from the ragdoll (a reset put the rest pose back): start from the
    // target rather than swing in from the pose before death.
    if (_wasLoose[static_cast<size_t>(j)] && !loose)
      a = target[static_cast<size_t>(j)];
    else
      a = a + (target[static_cast<size_t>(j)] - a) * k;
    _wasLoose[static_cast<size_t>(j)] = loose;
    Apply(j);
  }
}

void PuppetRig::Apply(int joint) {
  const Bone& b = bones[static_cast<size_t>(joint)];
  if (!b.bone || (b.limb && !b.limb->isKinematic())) return;
  // Turn about the pivot: the pivot stays where the rest pose had it.
  const Quaternion turn = Quaternion::Euler(_angles[static_cast<size_t>(joint)]);
  const Vector3 pivot = b.restPosition + b.restRotation * b.hinge;
  const Quaternion rotation = turn * b.restRotation;
  b.bone->SetLocalPositionAndRotation(pivot - rotation * b.hinge, rotation);
}

}  // namespace qm
