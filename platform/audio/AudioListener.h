#pragma once
// The global side of sound: pausing everything (while an ad shows) and the
// master volume.

namespace qm {

class AudioListener {
 public:
  static bool pause() { return _pause; }
  static void SetPause(bool paused);
  static float volume() { return _volume; }
  static void SetVolume(float v);

 private:
  static inline bool _pause = false;
  static inline float _volume = 1.0f;
};

}  // namespace qm
