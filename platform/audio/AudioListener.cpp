/*
 * Keeps the global pause flag and master volume even without an audio system, and passes changes
 * on when one exists.
 */
#include "platform/audio/AudioListener.h"

#include <SDL_mixer.h>

#include <cmath>

#include "platform/audio/AudioSystem.h"

namespace qm {

void AudioListener::SetPause(bool paused) {
  _pause = paused;
  if (AudioSystem* a = AudioSystem::Current()) a->ApplyPause(paused);
}

// Clamped to 0..1: 1.7 is stored as 1.
void AudioListener::SetVolume(float v) {
  _volume = v < 0 ? 0 : (v > 1 ? 1 : v);
  if (AudioSystem* a = AudioSystem::Current(); a && a->hasDevice())
    Mix_MasterVolume(static_cast<int>(std::lround(_volume * MIX_MAX_VOLUME)));
}

}  // namespace qm
