#pragma once
// A sound as samples (mono, 44.1 kHz). Made from floats in -1..1 and kept
// as 16-bit, the mixer's own format, which it plays in place. The game's
// clips are synthesised at start-up from a few parameters, so no sound files
// ship.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// 16-bit samples in a block of their own (moved, never copied). A clip's
// samples are mixed as floats and turned to 16-bit in the same block, which
// then shrinks to half: the two never stand side by side.
class Pcm {
 public:
  Pcm() = default;
  // A float in -1..1 (clamped) as a 16-bit sample.
  static int16_t Sample(float v) {
    return static_cast<int16_t>(std::lround((v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v) * 32767.0f));
  }
  // Takes `count` floats in -1..1 from a block made with std::malloc.
  static Pcm FromFloats(float* block, size_t count);
  // Takes `count` 16-bit samples in a block made with std::malloc.
  static Pcm Take(int16_t* block, size_t count) {
    Pcm p;
    p._data = block;
    p._size = count;
    return p;
  }
  ~Pcm() { std::free(_data); }
  Pcm(Pcm&& o) noexcept : _data(o._data), _size(o._size) {
    o._data = nullptr;
    o._size = 0;
  }
  Pcm& operator=(Pcm&& o) noexcept {
    if (this != &o) {
      std::free(_data);
      _data = o._data;
      _size = o._size;
      o._data = nullptr;
      o._size = 0;
    }
    return *this;
  }
  Pcm(const Pcm&) = delete;
  Pcm& operator=(const Pcm&) = delete;
  const int16_t* data() const { return _data; }
  size_t size() const { return _size; }
  bool empty() const { return _size == 0; }

 private:
  int16_t* _data = nullptr;
  size_t _size = 0;
};

class LoopScore;
struct MusicSections;

class AudioClip {
 public:
  static constexpr int SampleRate = 44100;

  AudioClip(std::string name, Pcm samples);
  // A loop made into samples as it plays (the music): it holds no samples.
  AudioClip(std::string name, std::shared_ptr<const LoopScore> loop);
  // Music in sections, made into samples as it plays (see MusicStream).
  AudioClip(std::string name, std::shared_ptr<const MusicSections> music);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return _name; }
  // The samples as kept, 16-bit (none for a streamed loop).
  const Pcm& pcm() const { return _pcm; }
  // The loop a streamed clip plays, or null.
  const std::shared_ptr<const LoopScore>& loop() const { return _loop; }
  // The sectioned music a streamed clip plays, or null.
  const std::shared_ptr<const MusicSections>& music() const { return _music; }
  // The samples as floats in -1..1 (a copy; a streamed loop's first time
  // round, or sectioned music's first section's).
  std::vector<float> samples() const;
  float length() const { return static_cast<float>(sampleCount()) / SampleRate; }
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
  size_t sampleCount() const;
  std::string _name;
  Pcm _pcm;
  std::shared_ptr<const LoopScore> _loop;
  std::shared_ptr<const MusicSections> _music;
  void* _chunk = nullptr;
  void (*_release)(void*) = nullptr;
};

}  // namespace qm
