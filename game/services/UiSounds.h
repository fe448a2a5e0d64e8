#pragma once
// The three interface sounds. One source serves all of them, so a new sound
// cuts off the one playing; muted sound effects change the clip and play
// nothing.

#include <cstdint>

#include "platform/core/Component.h"

namespace qm {

class SoundHost;
class AudioSource;
class AudioClip;

class UiSounds : public Component {
 public:
  enum class Sound : int32_t { Button = 0, PurchaseOk = 1, PurchaseError = 2 };

  // Editor-set.
  SoundHost* game = nullptr;
  AudioSource* audioSource = nullptr;
  AudioClip* buttonSfx = nullptr;
  AudioClip* purchaseOkSfx = nullptr;
  AudioClip* purchaseErrorSfx = nullptr;

  void Play(Sound s);
};

}  // namespace qm
