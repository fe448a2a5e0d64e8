#pragma once
// Builds clips from parameters: a tone that sweeps in pitch, mixed with
// filtered noise, shaped by an attack-decay envelope. Notes strings together
// tones for jingles and the music loop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace qm {

class AudioSynth {
 public:
  enum class Wave { Sine, Square, Triangle, Saw, Noise };

  struct Tone {
    Wave wave = Wave::Sine;
    float duration = 0.2f;  // seconds
    float startHz = 440, endHz = 440;
    float volume = 0.6f;
    float attack = 0.005f;                  // seconds
    float decay = 0.15f;                    // time constant of the exponential fade, seconds
    float noise = 0.0f;                     // 0..1 share of noise mixed in
    float noiseCutoff = 0.3f;               // 0..1 one-pole low-pass on the noise (lower: darker)
    float vibratoHz = 0, vibratoDepth = 0;  // depth as a fraction of the pitch
  };
  struct Note {
    float start = 0;  // seconds from the clip's start
    Tone tone;
  };

  static std::unique_ptr<AudioClip> Make(std::string name, const Tone& tone, uint32_t seed = 1);
  // Notes mixed into one clip of `length` seconds (0: up to the last note's end).
  // With `wrap`, what rings on past the end is laid over the start, so the
  // clip loops without a seam.
  static std::unique_ptr<AudioClip> Sequence(std::string name, const std::vector<Note>& notes, float length = 0,
                                             uint32_t seed = 1, bool wrap = false);
  // The same samples without the clip: pure, so it may run on any thread.
  static Pcm SequencePcm(const std::vector<Note>& notes, float length = 0, uint32_t seed = 1, bool wrap = false);
  // A loop of `length` seconds that is made into samples as it plays (see
  // LoopScore): what a wrapped sequence holds whole, without holding it.
  static std::unique_ptr<AudioClip> Loop(std::string name, const std::vector<Note>& notes, float length,
                                         uint32_t seed = 1);
  // Equal-tempered pitch of a MIDI note number (69 = A4 = 440 Hz).
  static float Midi(int note);
};

// The notes of a loop, ready to be played a block at a time. Notes that ring
// past the loop's end sound over its start, every time round, the first
// included, as in a wrapped sequence with the same notes and seed. Its level
// is found once, by a pass over the whole loop, and set as a stored clip's is
// (down to 0.95 where it peaks above). Pure: may be made on any thread.
class LoopScore {
 public:
  // Without `wrap`, what rings past the end is cut and a note starting past
  // it never sounds (a long clip played once).
  LoopScore(const std::vector<AudioSynth::Note>& notes, float length, uint32_t seed, bool wrap = true);
  // A loop of exactly `samples` samples (a whole number of bars, counted in
  // samples, so that loops of the same bar line up).
  LoopScore(const std::vector<AudioSynth::Note>& notes, size_t samples, uint32_t seed, bool wrap = true);
  size_t loopSamples() const { return _count; }
  float gain() const { return _gain; }

 private:
  friend class LoopStream;
  void Place(const std::vector<AudioSynth::Note>& notes, uint32_t seed);
  struct Entry {
    size_t start = 0;  // samples from the loop's start
    AudioSynth::Tone tone;
    uint32_t seed = 0;
  };
  std::vector<Entry> _entries;  // by start
  size_t _count = 1;
  size_t _longest = 0;  // samples of the longest note
  float _gain = 1;
  bool _wrap = true;
};

// One playing of a loop: only a block and the longest note's length are
// held as floats.
class LoopStream {
 public:
  // With `fresh`, the first time round starts from silence: nothing of an
  // earlier time round rings into it (a loop entered from other music).
  explicit LoopStream(std::shared_ptr<const LoopScore> score, bool fresh = false);
  int16_t Next() {
    if (_at == kBlock) Advance();
    return _out[_at++];
  }

 private:
  friend class LoopScore;
  friend class MusicStream;
  static constexpr size_t kBlock = 4096;
  explicit LoopStream(const LoopScore& score, bool fresh = false);
  // The next block's mix, before the loop's gain: kBlock floats, good until
  // the next call.
  const float* MixBlock();
  void Advance();
  std::shared_ptr<const LoopScore> _keep;
  const LoopScore* _score;
  std::vector<float> _window;
  int64_t _base = 0;   // the window's first sample, counted from the first loop's start
  int64_t _cycle = 0;  // the loop the next note to start is in
  size_t _next = 0;    // and its entry
  bool _mixed = false;
  size_t _at = kBlock;
  int16_t _out[kBlock] = {};
};

}  // namespace qm
