#pragma once
// What the consent screen and the interface sounds ask of the game: the
// services folder reaches the game flow only through these. The screen
// state machine implements ConsentHost; the game controller SoundHost.

namespace qm {

class AudioSource;

class ConsentHost {
 public:
  // Consent was given: leave the consent screen.
  virtual void HideGdpr() = 0;

 protected:
  ~ConsentHost() = default;
};

class SoundHost {
 public:
  // Plays a sound unless sound effects are switched off.
  virtual void PlaySoundFx(AudioSource* sound) = 0;

 protected:
  ~SoundHost() = default;
};

}  // namespace qm
