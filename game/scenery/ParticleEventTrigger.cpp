/*
 * Passes a call without arguments on to the emitter, and does nothing without one.
 */
#include "game/scenery/ParticleEventTrigger.h"

#include "platform/render/ParticleSystem.h"

namespace qm {

void ParticleEventTrigger::PlayParticleEffect() {
  if (particles) particles->Play();
}

}  // namespace qm
