#pragma once
// Builds the game camera rig from assets/camera.json:
//
//   "CameraRig"    the follow camera (Dolly) and the rig's animation controller
//   └ "Main Camera" the Camera, tagged "MainCamera"; the end-of-run moves
//                   animate its local placement, the dolly moves the rig.

#include <string>

#include "platform/core/Math.h"

namespace qm {

class AnimationController;
class Camera;
class DataNode;
class Dolly;
class MovingObject;
class Scene;
class SceneObject;
class Transform;

struct CameraRig {
  SceneObject* root = nullptr;
  Dolly* dolly = nullptr;
  AnimationController* anim = nullptr;
  Camera* camera = nullptr;
  Transform* pivot = nullptr;  // the camera's own transform, moved by the animations
};

// `followStart` is where the tracked body stands when the scene starts; the
// rig is placed at it plus the file's framing, at the file's "height" when
// it gives one.
CameraRig BuildCameraRig(Scene& scene, MovingObject* follow, Vector3 followStart,
                         const std::string& dataFile = "camera.json");

// The dolly's editor-set values from the file's "dolly" object.
void ApplyDollyData(Dolly& dolly, const DataNode& node);

}  // namespace qm
