#pragma once
// The camera rig's end-of-run moves, as scene data for its animation
// controller: "Drowned" dips the camera toward the water, "Electrocuted"
// tilts it. Both are bool parameters set by the follow camera's modes; each
// move plays once and holds, and clearing the bool puts the rig back.

#include "platform/core/Curve.h"
#include "platform/core/Math.h"

namespace qm {

class AnimationController;
class DataNode;
class Transform;

struct CameraRigMove {
  float length = 1.0f;  // seconds
  Vector3 position;     // local offset of the pivot at full progress
  Vector3 rotation;     // local Euler angles (degrees) at full progress
  Curve progress;       // 0..1 (may overshoot) by seconds into the move
  static CameraRigMove FromData(const DataNode& node);
};

struct CameraRigAnimations {
  CameraRigMove drowned;
  CameraRigMove electrocuted;
  static CameraRigAnimations FromData(const DataNode& node);
};

// Adds the "Drowned" and "Electrocuted" bools and an "Idle" / "Drowned" /
// "Electrocuted" graph that moves `pivot` (a child of the rig the dolly moves).
void AddCameraRigAnimations(AnimationController& anim, Transform& pivot, const CameraRigAnimations& moves);

}  // namespace qm
