#pragma once
// Rings around the player: the zap ring while electrocuted and the teleport
// effect at the finish line, one object per mode.

#include "platform/core/Component.h"

namespace qm {

class AudioSource;
class ParticleSystem;

class PlayerGlow : public Component {
 public:
  enum class GlowType : int { None = 0, SoftRing = 1, ZapRing = 2, TeleportOut = 3 };

  SceneObject* softRing = nullptr;
  SceneObject* zapRing = nullptr;
  ParticleSystem* teleportOutFx = nullptr;
  float zapRingRotateSpeed = 300;
  GlowType type = GlowType::None;
  AudioSource* zapSound = nullptr;

  void SetMode(GlowType t);
  int executionOrder() const override;
  void Start() override { SetMode(type); }
  void Update() override;
};

}  // namespace qm
