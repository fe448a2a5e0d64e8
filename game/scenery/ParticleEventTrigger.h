#pragma once
// Plays an emitter when an animation event or a widget calls it.

#include "platform/core/Component.h"

namespace qm {

class ParticleSystem;

class ParticleEventTrigger : public Component {
 public:
  ParticleSystem* particles = nullptr;
  void PlayParticleEffect();
};

}  // namespace qm
