#pragma once
// Plays a clip: once or looping, at a volume, muted or not. Without a sound
// device every call works the same and nothing is heard; isPlaying then
// follows the clip's length in unscaled time.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

namespace qm {

class AudioClip;

class AudioSource : public Component {
 public:
  AudioClip* clip = nullptr;
  float volume = 1.0f;  // 0..1
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;
  // Each Play picks one of the takes (the clip and these, alike) and plays it
  // at a level varied by up to ±levelJitter of the volume, so a sound heard
  // over and over is never quite the same. The draws are the source's own:
  // the game's random sequence is not touched.
  std::vector<AudioClip*> takes;
  float levelJitter = 0.0f;

  // Without a clip, Play is remembered until SetClip gives one (a clip made
  // after start-up, such as the music).
  void Play();
  void Stop();
  void SetClip(AudioClip* c);
  // Plays a clip over whatever this source plays, at volume × scale.
  void PlayOneShot(AudioClip* c, float volumeScale = 1.0f);
  bool isPlaying() const;

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool _playWhenClipped = false;
  friend class AudioSystem;
  float NextUnit();  // in [-1, 1]
  uint32_t _dice = 0x9e3779b9u;
  float _level = 1.0f;    // this play's varied level
  int _channel = -1;      // mixer channel of Play, -1 none
  double _startedAt = 0;  // unscaled time of Play
  bool _playing = false;
  float _appliedVolume = -1;  // what the mixer was last told
};

}  // namespace qm
