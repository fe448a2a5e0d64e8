/*
 * Shows at most one of two rings and a teleport effect, and each frame places the glow between two
 * points and turns the ring in use. Modes change through SetMode: Start applies the preset one,
 * and the teleport's routine returns to None by it.
 */
#include "game/player/PlayerGlow.h"

#include "game/ExecutionOrder.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

namespace qm {

int PlayerGlow::executionOrder() const { return ExecutionOrder::PlayerGlow; }

void PlayerGlow::SetMode(GlowType t) {
  type = t;
  if (t == GlowType::TeleportOut) {
    if (softRing) softRing->SetActive(false);
    if (zapRing) zapRing->SetActive(false);
    if (teleportOutFx) {
      // The other modes switch this object off, so it has to be on again before the effect plays.
      teleportOutFx->gameObject().SetActive(true);
      teleportOutFx->Play(true);
    }
    StartRoutine(SwitchOffAfterTeleport());
    return;
  }
  if (softRing) softRing->SetActive(t == GlowType::SoftRing);
  if (zapRing) zapRing->SetActive(t == GlowType::ZapRing);
  if (teleportOutFx) teleportOutFx->gameObject().SetActive(false);
}

Routine PlayerGlow::SwitchOffAfterTeleport() {
  const float until = scene().time().time() + 3.0f;
  while (scene().time().time() < until) co_await NextFrame{};
  SetMode(GlowType::None);
}

void PlayerGlow::Update() {
  if (type == GlowType::None) return;
  // A positionLerp of 0.25 puts the glow three quarters of the way from A to B.
  if (positionA && positionB)
    transform().SetPosition(positionA->position() * positionLerp + positionB->position() * (1 - positionLerp));
  const float dt = scene().time().deltaTime();
  if (type == GlowType::ZapRing && zapRing) {
    // Drawn anew each frame: 300 with a jitter of 100 gives 200 to 400 degrees a second.
    const float rate = scene().random().Range(zapRingRotateSpeed - zapRingJitter, zapRingRotateSpeed + zapRingJitter);
    zapRing->transform().Rotate({0, 0, rate * dt});
  } else if (type == GlowType::SoftRing && softRing) {
    softRing->transform().Rotate({0, 0, softRingRotateSpeed * dt});
  }
}

}  // namespace qm
