#include "game/player/Dolly.h"

#include <algorithm>

#include "game/ExecutionOrder.h"
#include "game/player/MovingObject.h"
#include "game/player/Util.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Scene.h"
#include "platform/core/SmoothDamp.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace qm {

namespace {
// Hashed once for the class.
const int kDrownedId = AnimationController::StringToHash(Dolly::DrownedParam);
const int kElectrocutedId = AnimationController::StringToHash(Dolly::ElectrocutedParam);
}  // namespace

int Dolly::executionOrder() const { return ExecutionOrder::Dolly; }

void Dolly::Start() {
  minXPosForScreenShape.Setup();
  _velocity = Vector3::zero();
  const Vector3 camPos = transform().position();
  _offset = (follow ? camPos - follow->WorldPos() : Vector3::zero()) + followOffset;
  _startPos = camPos;
  _mode = Mode::Normal;
  _firstUpdate = true;
}

void Dolly::FixedUpdate() {
  if (!follow) return;

  Vector3 pos, vel;
  if (_mode == Mode::TeleportedAway) {
    // Hold the point where the player crossed the finish line, without look-ahead.
    pos = _currentFollowPos;
  } else {
    pos = follow->WorldPos();
    vel = follow->velocity;
    _currentFollowPos = pos;
  }

  const Vector3 target = pos + followOffset + vel * prediction + _offset;
  const Vector3 cur = transform().position();
  // One smoothing of the whole vector, so all axes reach the target together.
  const Vector3 s = SmoothDamp(cur, target, _velocity, positionSmoothTime, scene().time().deltaTime());

  Vector3 next;
  next.x = followX ? s.x : cur.x;
  next.x = std::max(next.x, minXPosForScreenShape.eval);
  next.y = followY ? s.y : cur.y;
  next.z = followZ ? s.z : cur.z;
  transform().SetPosition(next);

  if (_firstUpdate) {
    // Resets return here, not to the scene position: the first step settles the framing.
    _firstUpdate = false;
    _startPos = next;
  }

  if (!cam) return;
  const float fovTarget = _mode == Mode::Electrocuted ? wideFieldOfView
                                                      : Util::RemapClamped(vel.x, fovSpeedLow, fovSpeedHigh,
                                                                           normalFieldOfView, wideFieldOfView);
  cam->fieldOfView = SmoothDamp(cam->fieldOfView, fovTarget, _fovVelocity, fovSmoothTime, scene().time().deltaTime());
}

void Dolly::SetMode(Mode m) {
  _mode = m;
  switch (m) {
    case Mode::Drowned:
      SetAnimBool(kDrownedId, true);
      SetAnimBool(kElectrocutedId, false);
      break;
    case Mode::Electrocuted:
      SetAnimBool(kDrownedId, false);
      SetAnimBool(kElectrocutedId, enableCameraTiltOnElectrocuted);
      break;
    case Mode::Normal:
      SetAnimBool(kDrownedId, false);
      SetAnimBool(kElectrocutedId, false);
      if (cam) cam->fieldOfView = normalFieldOfView;
      _fovVelocity = 0.0f;
      break;
    case Mode::TeleportedAway: break;
  }
}

void Dolly::ResetDolly() {
  transform().SetPosition(_startPos);
  _fovVelocity = 0.0f;
  if (cam) cam->fieldOfView = normalFieldOfView;
  _velocity = Vector3::zero();
  // The rig's animation bools are left to the SetMode(Normal) that follows.
  _mode = Mode::Normal;
}

void Dolly::SetAnimBool(int id, bool value) {
  if (anim) anim->SetBool(id, value);
}

}  // namespace qm
