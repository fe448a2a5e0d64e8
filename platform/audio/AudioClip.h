#pragma once
// A sound as samples (mono, 44.1 kHz, float in -1..1). The game's clips are
// synthesised at start-up from a few parameters, so no sound files ship.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class AudioClip {
 public:
  static constexpr int SampleRate = 44100;

  AudioClip(std::string name, std::vector<float> samples);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return _name; }
  const std::vector<float>& samples() const { return _samples; }
  float length() const { return static_cast<float>(_samples.size()) / SampleRate; }
  // Largest absolute sample.
  float peak() const;

  // The game's clips by name: "whoosh", "hit", "zap", "grunt", "gem",
  // "splash", "button", "purchase_ok", "purchase_error", "chest",
  // "finish_line", "music". Made once, on first use; null for other names.
  static AudioClip* Get(std::string_view name);
  static const std::vector<std::string>& StandardNames();

  // Backend data (the mixer's chunk), made when a device is open.
  void* nativeChunk() const { return _chunk; }
  void SetNativeChunk(void* c, void (*release)(void*)) {
    _chunk = c;
    _release = release;
  }
  void ReleaseNative();
  // Every clip's backend data, before the device closes.
  static void ReleaseAllNative();

 private:
  std::string _name;
  std::vector<float> _samples;
  void* _chunk = nullptr;
  void (*_release)(void*) = nullptr;
};

}  // namespace qm
