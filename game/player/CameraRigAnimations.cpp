/*
 * Reads two timed moves and builds a state graph in which a set bool enters its move from any
 * state and a cleared one leads back to Idle. Dolly::SetMode drives the bools by hashed name, so
 * the names here must match Dolly's parameter constants.
 */
#include "game/player/CameraRigAnimations.h"

#include "platform/anim/AnimationController.h"
#include "platform/core/DataFile.h"
#include "platform/core/Transform.h"

namespace qm {

CameraRigMove CameraRigMove::FromData(const DataNode& node) {
  CameraRigMove m;
  m.length = node.FloatIn("length", 0.01f, 60.0f);
  // Either part may be left out, so a move can be a pure shift or a pure tilt.
  m.position = node.has("position") ? node["position"].asVector3() : Vector3::zero();
  m.rotation = node.has("rotation") ? node["rotation"].asVector3() : Vector3::zero();
  m.progress = node["progress"].asCurve();
  if (m.progress.empty()) node["progress"].Fail("must have at least one key");
  return m;
}

CameraRigAnimations CameraRigAnimations::FromData(const DataNode& node) {
  CameraRigAnimations a;
  a.drowned = CameraRigMove::FromData(node["Drowned"]);
  a.electrocuted = CameraRigMove::FromData(node["Electrocuted"]);
  return a;
}

namespace {

// The pivot's pose is the full offset and angles scaled by the curve: a y offset of -2 gives -1 at
// progress 0.5 and -2.2 at an overshoot of 1.1. The lambda copies both vectors, so it does not
// depend on the move data staying alive.
void AddMove(AnimationController& anim, AnimLayer& layer, const char* name, Transform* pivot, const CameraRigMove& m) {
  const Vector3 pos = m.position, rot = m.rotation;
  anim.AddState(layer, name, m.length, false).Track(m.progress, [pivot, pos, rot](float p) {
    pivot->SetLocalPositionAndRotation(pos * p, Quaternion::Euler(rot * p));
  });
}

}  // namespace

void AddCameraRigAnimations(AnimationController& anim, Transform& pivot, const CameraRigAnimations& moves) {
  const int drowned = anim.AddBool("Drowned");
  const int electrocuted = anim.AddBool("Electrocuted");
  AnimLayer& layer = anim.AddLayer("Base");
  Transform* p = &pivot;
  // A finished move holds its last pose, so entering Idle has to zero the pivot.
  anim.AddState(layer, "Idle").OnEnter([p] {
    p->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
  });
  AddMove(anim, layer, "Drowned", p, moves.drowned);
  AddMove(anim, layer, "Electrocuted", p, moves.electrocuted);
  anim.AddAnyStateTransition(layer, "Drowned").When(drowned);
  anim.AddAnyStateTransition(layer, "Electrocuted").When(electrocuted);
  anim.AddTransition(layer, "Drowned", "Idle").WhenNot(drowned);
  anim.AddTransition(layer, "Electrocuted", "Idle").WhenNot(electrocuted);
}

}  // namespace qm
