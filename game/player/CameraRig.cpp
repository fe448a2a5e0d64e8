/*
 * Loads one data document and turns it into a live rig: the root and its child camera first, then
 * the animation graph over the camera's transform, then the dolly, which is handed the camera and
 * controller made before it. The dolly moves the root while the animations write the camera's
 * local placement, so the two motions add up instead of overwriting each other.
 */
#include "game/player/CameraRig.h"

#include "game/player/CameraRigAnimations.h"
#include "game/player/Dolly.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/DataFile.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"

namespace qm {

void ApplyDollyData(Dolly& d, const DataNode& n) {
  d.followX = n.Bool("followX");
  d.followY = n.Bool("followY");
  d.followZ = n.Bool("followZ");
  d.prediction = n.Float("prediction");
  d.followOffset = n["followOffset"].asVector3();
  d.enableCameraTiltOnElectrocuted = n.Bool("enableCameraTiltOnElectrocuted");
  d.positionSmoothTime = n.FloatIn("positionSmoothTime", 0.0f, 60.0f);
  d.fovSmoothTime = n.FloatIn("fovSmoothTime", 0.0f, 60.0f);
  d.normalFieldOfView = n.FloatIn("normalFieldOfView", 1.0f, 179.0f);
  d.wideFieldOfView = n.FloatIn("wideFieldOfView", 1.0f, 179.0f);
  // The field of view remaps speed between these two, so they must differ.
  d.fovSpeedLow = n.Float("fovSpeedLow");
  d.fovSpeedHigh = n.Float("fovSpeedHigh");
  // Written as a negated comparison so that a NaN in either value fails too; a plain <= would let
  // it through.
  if (!(d.fovSpeedHigh > d.fovSpeedLow)) n["fovSpeedHigh"].Fail("must be greater than fovSpeedLow");
  // Equal views pass: the camera then keeps one field of view at any speed.
  if (!(d.wideFieldOfView >= d.normalFieldOfView)) n["wideFieldOfView"].Fail("must be at least normalFieldOfView");
  d.minXPosForScreenShape = AspectCorrection::FromData(n["minXPosForScreenShape"]);
  // Without this object the dolly keeps its defaults, whose zero amplitude and durations make
  // StartShake do nothing. A zero duration is also accepted here, because StartShake tests for it
  // before the shake divides by it.
  if (n.has("deathShake")) {
    const DataNode s = n["deathShake"];
    s.AllowOnly({"amplitude", "seconds", "hz", "rumbleLow", "rumbleHigh", "rumbleSeconds"});
    d.shakeAmplitude = s.FloatIn("amplitude", 0, 5);
    d.shakeSeconds = s.FloatIn("seconds", 0, 3);
    d.shakeHz = s.FloatIn("hz", 0.1f, 100);
    d.rumbleLow = s.FloatIn("rumbleLow", 0, 1);
    d.rumbleHigh = s.FloatIn("rumbleHigh", 0, 1);
    d.rumbleSeconds = s.FloatIn("rumbleSeconds", 0, 3);
  }
}

CameraRig BuildCameraRig(Scene& scene, MovingObject* follow, Vector3 followStart, const std::string& dataFile) {
  DataDocument doc = DataDocument::Load(dataFile);
  const DataNode root = doc.root();
  const DataNode camData = root["camera"];

  CameraRig rig;
  AnimationSystem::Ensure(scene);
  rig.root = &scene.CreateObject("CameraRig");
  // Dolly::Start measures its follow offset from this placement, so changing it shifts the framing
  // for the whole run. With a start y of 1 and a framing y of 2 the rig stands at 3, unless a
  // height of, say, 5 replaces that sum.
  Vector3 at = followStart + camData["framing"].asVector3();
  // A camera that does not follow the body's height is placed at a fixed one.
  if (camData.has("height")) at.y = camData.Float("height");
  rig.root->transform().SetPosition(at);

  SceneObject& camObject = scene.CreateObject("Main Camera", &rig.root->transform());
  camObject.tag = "MainCamera";
  rig.pivot = &camObject.transform();
  rig.camera = &camObject.AddComponent<Camera>();
  rig.camera->fieldOfView = camData.FloatIn("fieldOfView", 1.0f, 179.0f);
  rig.camera->nearClipPlane = camData.FloatIn("nearClip", 0.01f, 100.0f);
  rig.camera->farClipPlane = camData.Float("farClip");
  if (!(rig.camera->farClipPlane > rig.camera->nearClipPlane)) camData["farClip"].Fail("must be greater than nearClip");
  rig.camera->clearColor = camData["clearColor"].asColor();

  rig.anim = &rig.root->AddComponent<AnimationController>();
  AddCameraRigAnimations(*rig.anim, *rig.pivot, CameraRigAnimations::FromData(root["rigAnimations"]));

  rig.dolly = &rig.root->AddComponent<Dolly>();
  ApplyDollyData(*rig.dolly, root["dolly"]);
  // May be null: the dolly's fixed step then returns at once and the rig stays where it was
  // placed.
  rig.dolly->follow = follow;
  rig.dolly->cam = rig.camera;
  rig.dolly->anim = rig.anim;
  doc.CheckAllRead();
  return rig;
}

}  // namespace qm
