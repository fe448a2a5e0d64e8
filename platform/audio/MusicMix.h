#pragma once
// Music in sections: loops on one bar grid (the same tempo, a whole number
// of bars each), of which one plays at a time. The game asks for a section
// through the cue; the music moves to it at the next bar line, the old
// section fading out as the new one fades in from its first bar, so a
// change is never cut. The mix is a pure function of the sections and of
// which section was asked for in each bar: the same requests give the same
// samples.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioSynth.h"

namespace qm {

// Which section the game wants; written by the game, read by the mix (on
// the mixer's thread) at each bar line.
struct MusicCue {
  std::atomic<int> wanted{0};
};

struct MusicSections {
  std::vector<std::shared_ptr<const LoopScore>> sections;
  size_t barSamples = 1;
  size_t fadeSamples = 1;
  // One level for all: each section's own peak is at most 0.95 of full
  // scale after it, and a crossfade (linear) never sums above its parts.
  float gain = 1;
  std::shared_ptr<MusicCue> cue;

  // Finds the common level (one pass over every section).
  MusicSections(std::vector<std::shared_ptr<const LoopScore>> loops, size_t bar, size_t fade,
                std::shared_ptr<MusicCue> cue);
  // The section a request stands for: out-of-range requests play the first.
  int Clamp(int wanted) const;
  // Samples of one time round of every section.
  size_t totalSamples() const;
};

// One playing of sectioned music, a sample at a time.
class MusicStream {
 public:
  explicit MusicStream(std::shared_ptr<const MusicSections> music);
  int16_t Next() {
    if (_at == LoopStream::kBlock) Advance();
    return _out[_at++];
  }
  // The section heard now (faded to), and whether a crossfade is under way.
  int section() const { return _section; }
  bool fading() const { return _from.stream != nullptr; }

 private:
  struct Voice {
    std::unique_ptr<LoopStream> stream;
    const float* block = nullptr;
    size_t at = LoopStream::kBlock;
  };
  static float Pull(Voice& v) {
    if (v.at == LoopStream::kBlock) {
      v.block = v.stream->MixBlock();
      v.at = 0;
    }
    return v.block[v.at++];
  }
  Voice Enter(int section) const;
  void Advance();
  std::shared_ptr<const MusicSections> _music;
  Voice _now, _from;
  int _section = 0;
  uint64_t _pos = 0;  // samples since the music started: the bar grid
  size_t _faded = 0;  // samples into the crossfade
  size_t _at = LoopStream::kBlock;
  int16_t _out[LoopStream::kBlock] = {};
};

}  // namespace qm
