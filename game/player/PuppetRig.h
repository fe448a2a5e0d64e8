#pragma once
// The character's joints posed by its animation states: each state names a
// pose (hanging from the rope, tucked in flight, spinning, zapped, idle) and
// the rig eases every joint towards it. States blend their pose by the
// animation parameters they read: the hanging state leans the figure out by
// the centrifugal pull (arms locked, body and legs stretched out along the
// rope), the spinning state tucks tighter by the roll rate; the zap shakes.
// A joint whose ragdoll limb is loose is left to the ragdoll.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class RagdollLimb;

class PuppetRig : public Component {
 public:
  enum Joint { Head = 0, ArmL, ArmR, LegL, LegR, kJointCount };
  enum class Pose { Idle, Hanging, Flying, Spinning, Zapped };
  // Euler degrees per joint: x tips towards the camera, z turns in the body's plane.
  using Angles = std::array<Vector3, kJointCount>;

  struct Bone {
    Transform* bone = nullptr;
    Vector3 hinge;  // the joint's pivot, in the bone's own space
    RagdollLimb* limb = nullptr;
    Vector3 restPosition;
    Quaternion restRotation;
  };
  std::array<Bone, kJointCount> bones;
  float easeTime = 0.12f;  // seconds to settle into a new pose

  // Takes each bone's rest placement; called once the bones are built.
  void Bind();
  void SetPose(Pose p);
  Pose pose() const { return _pose; }
  // 0 to 1: how far the hanging pose leans out towards the stretched one.
  void SetLean(float w);
  float lean() const { return _lean; }
  // 0 to 1: how much tighter the spinning tuck is.
  void SetTuck(float w);
  // The angles the rig is heading for now (the pose, shaped by the parameters).
  Angles TargetAngles() const;
  const Angles& angles() const { return _angles; }
  static Angles PoseAngles(Pose p);
  // Hanging, leaned fully out by the swing's pull.
  static Angles LeanAngles();

  void LateUpdate() override;

 private:
  void Apply(int joint);

  Pose _pose = Pose::Idle;
  float _lean = 0, _tuck = 0;
  Angles _angles{};
  std::array<bool, kJointCount> _wasLoose{};  // the ragdoll had the joint last frame
  float _clock = 0;
};

}  // namespace qm
