#include "game/player/Dolly.h"

#include <algorithm>

#include "game/ExecutionOrder.h"
#include "game/player/MovingObject.h"
#include "game/player/Util.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Input.h"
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
      StartShake();
      break;
    case Mode::Electrocuted:
      SetAnimBool(kDrownedId, false);
      SetAnimBool(kElectrocutedId, enableCameraTiltOnElectrocuted && !Reduced());
      StartShake();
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

void Dolly::StartShake() {
  if (rumbleSeconds > 0) Input::RequestRumble(rumbleLow, rumbleHigh, rumbleSeconds);
  if (shakeSeconds > 0 && shakeAmplitude > 0 && !Reduced()) _shakeT = 0;
}

void Dolly::LateUpdate() {
  if (!cam) return;
  Transform& t = cam->transform();
  // What the rig's animation wrote this frame, without last frame's shake
  // (taken off only where nothing has moved the camera since).
  Vector3 base = t.localPosition();
  if (base == _shaken) base -= _shakeOffset;
  _shakeOffset = Vector3::zero();
  if (_shakeT >= 0) {
    if (_shakeT >= shakeSeconds || Reduced()) {
      _shakeT = -1;
    } else {
      // Two wobbles out of step, fading to nothing: no random draw, so a
      // replay shakes as the run did.
      const float fade = 1.0f - _shakeT / shakeSeconds;
      const float w = 2.0f * Mathf::PI * shakeHz * _shakeT;
      _shakeOffset = Vector3{std::sin(w), std::sin(w * 1.37f + 1.1f) * 0.7f, 0} * (shakeAmplitude * fade * fade);
      _shakeT += scene().time().unscaledDeltaTime();
    }
  }
  _shaken = base + _shakeOffset;
  t.SetLocalPosition(_shaken);
}

void Dolly::ResetDolly() {
  _shakeT = -1;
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
