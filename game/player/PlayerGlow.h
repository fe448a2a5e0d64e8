#pragma once
// Rings around the player: a slowly turning soft ring, a jittering zap ring
// while electrocuted, and the teleport effect at a mission's finish line,
// which switches itself off after three seconds.

#include "platform/core/Component.h"

namespace qm {

class AudioSource;
class ParticleSystem;

class PlayerGlow : public Component {
 public:
  enum class GlowType : int { None = 0, SoftRing = 1, ZapRing = 2, TeleportOut = 3 };

  Transform* positionA = nullptr;  // the glow sits between these two points
  Transform* positionB = nullptr;
  float positionLerp = 0.5f;  // weight of positionA
  SceneObject* softRing = nullptr;
  float softRingRotateSpeed = 180;
  SceneObject* zapRing = nullptr;
  float zapRingRotateSpeed = 300;
  float zapRingJitter = 100;
  ParticleSystem* teleportOutFx = nullptr;
  GlowType type = GlowType::None;  // the mode at start
  AudioSource* zapSound = nullptr;

  void SetMode(GlowType t);
  int executionOrder() const override;
  void Start() override { SetMode(type); }
  void Update() override;

 private:
  Routine SwitchOffAfterTeleport();
};

}  // namespace qm
