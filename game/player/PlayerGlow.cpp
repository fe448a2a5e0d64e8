#include "game/player/PlayerGlow.h"

#include "game/ExecutionOrder.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"

namespace qm {

int PlayerGlow::executionOrder() const { return ExecutionOrder::PlayerGlow; }

void PlayerGlow::SetMode(GlowType t) {
  type = t;
  if (softRing) softRing->SetActive(t == GlowType::SoftRing);
  if (zapRing) zapRing->SetActive(t == GlowType::ZapRing);
  if (t == GlowType::TeleportOut && teleportOutFx) teleportOutFx->Play(true);
}

void PlayerGlow::Update() {
  if (type == GlowType::ZapRing && zapRing)
    zapRing->transform().Rotate({0, 0, (zapRingRotateSpeed + Random::Range(-100.0f, 100.0f)) * Time::deltaTime()});
}

}  // namespace qm
