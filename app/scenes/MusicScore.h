#pragma once
// The music, composed from a short description: a chord progression, a
// tempo, and sections of bars that each bring in some of the parts (pad,
// bass, arpeggio, lead, kick, snare, hats). The same description always gives
// the same notes. The loop's length is a whole number of bars, so it can wrap.
//
//   {"bpm": 104, "volume": 0.3, "seed": 7, "progression": [["A", "minor"], ...],
//    "sections": [{"bars": 8, "parts": ["pad", "bass"]}, ...]}

#include <vector>

#include "platform/audio/AudioSynth.h"
#include "platform/core/DataFile.h"

namespace qm {

struct MusicScore {
  float length = 0;  // seconds
  std::vector<AudioSynth::Note> notes;
  // Stops with the file, the place and the rule broken.
  static MusicScore Compose(const DataNode& music);
};

}  // namespace qm
