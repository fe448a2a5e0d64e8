/*
 * Speed comes from differencing two successive WorldPos samples, so a freeze, which pins that
 * sample, brings velocity and speed to zero from the second step on.
 */
#include "game/player/MovingObject.h"

#include "game/ExecutionOrder.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

namespace qm {

Vector3 MovingObject::RendererCentre() const {
  return reportRenderer ? reportRenderer->bounds().center : transform().position();
}

int MovingObject::executionOrder() const { return ExecutionOrder::MovingObject; }

Vector3 MovingObject::WorldPos() const { return _freeze ? _freezePos : RendererCentre(); }

void MovingObject::SetFreeze(bool freeze) {
  _freeze = freeze;
  // Freezing again while frozen moves the pin to the current centre.
  _freezePos = RendererCentre();
}

void MovingObject::ResetMotion() {
  velocity = {};
  speed = {};
  _oldPos = transform().position();
}

void MovingObject::Start() { _oldPos = WorldPos(); }

void MovingObject::FixedUpdate() {
  Vector3 p = WorldPos();
  velocity = p - _oldPos;
  // A move of 0.2 units in a 0.02 s step gives a speed of 10.
  speed = velocity / scene().time().fixedDeltaTime();
  _oldPos = p;
}

}  // namespace qm
