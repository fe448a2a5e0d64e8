/*
 * Keeps the global pause and volume as static state and passes each change to AudioSystem at once.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"

namespace qm {

void AudioListener::SetPause(bool paused) {
  _pause = paused;
  AudioSystem::PauseOpenDevice(paused);
}

void AudioListener::SetVolume(float v) {
  _volume = v < 0 ? 0 : (v > 1 ? 1 : v);
  AudioSystem::SetOpenDeviceVolume(_volume);
}

}  // namespace qm
