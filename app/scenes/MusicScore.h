#pragma once
// The music, composed from a short description: a chord progression, a
// tempo, and sections made of phrases of bars that each bring in some of the
// parts (pad, bass, arpeggio, lead, kick, snare, hats). One section plays in
// the menus; the run's sections take over from given distances, each fuller
// than the last. Every section is a whole number of bars on one bar grid, so
// each loops on its own and a change can wait for a bar line. The same
// description always gives the same notes.
//
//   {"bpm": 104, "volume": 0.3, "seed": 7, "fadeBeats": 2,
//    "progression": [["A", "minor"], ...],
//    "menus": {"phrases": [{"bars": 8, "parts": ["pad", "arp"]}]},
//    "run": [{"from": 0, "phrases": [...]}, {"from": 80, "phrases": [...]}, ...]}

#include <memory>
#include <vector>

#include "platform/audio/AudioSynth.h"
#include "platform/audio/MusicMix.h"
#include "platform/core/DataFile.h"

namespace qm {

struct MusicScore {
  struct Section {
    std::vector<AudioSynth::Note> notes;
    int bars = 0;
  };
  size_t barSamples = 0;   // one bar, a whole number of samples
  size_t fadeSamples = 0;  // a change's crossfade
  // The menus' section first, then the run's, by distance.
  std::vector<Section> sections;
  // Metres from which each of the run's sections plays (the first is 0).
  std::vector<float> runFrom;

  // Stops with the file, the place and the rule broken.
  static MusicScore Compose(const DataNode& music);
  // The sections' loops, ready to play (one pass over each finds its level).
  std::shared_ptr<const MusicSections> Make(std::shared_ptr<MusicCue> cue, uint32_t seed = 5) const;
  float barSeconds() const { return static_cast<float>(barSamples) / AudioClip::SampleRate; }
};

}  // namespace qm
