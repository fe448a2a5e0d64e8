#pragma once
// The character's joints posed by its animation states: each state names a
// pose (hanging from the rope, tucked in flight, spinning, zapped, idle) and
// the rig eases every joint towards it, shaped by the animation parameters
// (the centrifugal pull straightens the legs on the rope, a fast roll tucks
// tighter, the zap shakes). A joint whose ragdoll limb is loose is left to
// the ragdoll.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class AnimationController;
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
  AnimationController* animator = nullptr;  // read for "Centrifugal", "Roll", "Electrocuted"
  float easeTime = 0.12f;                   // seconds to settle into a new pose

  // Takes each bone's rest placement; called once the bones are built.
  void Bind();
  void SetPose(Pose p);
  Pose pose() const { return _pose; }
  // The angles the rig is heading for now (the pose, shaped by the parameters).
  Angles TargetAngles() const;
  const Angles& angles() const { return _angles; }
  static Angles PoseAngles(Pose p);

  void LateUpdate() override;

 private:
  void Apply(int joint);

  Pose _pose = Pose::Idle;
  Angles _angles{};
  std::array<bool, kJointCount> _wasLoose{};  // the ragdoll had the joint last frame
  float _clock = 0;
};

}  // namespace qm
