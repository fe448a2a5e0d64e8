/*
 * Puts the clip for the requested sound on the shared source, then leaves playing it to the
 * SoundHost, which receives only the source.
 */
#include "game/services/UiSounds.h"

#include "game/services/ServicesHost.h"
#include "platform/audio/AudioSource.h"

namespace qm {

void UiSounds::Play(Sound s) {
  if (!audioSource) return;
  switch (s) {
    case Sound::PurchaseError: audioSource->clip = purchaseErrorSfx; break;
    case Sound::PurchaseOk: audioSource->clip = purchaseOkSfx; break;
    case Sound::Button: audioSource->clip = buttonSfx; break;
  }
  if (game) game->PlaySoundFx(audioSource);
}

}  // namespace qm
