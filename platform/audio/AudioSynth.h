#pragma once
// Builds clips from parameters: a tone that sweeps in pitch, mixed with
// filtered noise, shaped by an attack-decay envelope. Notes strings together
// tones for jingles and the music loop.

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
  // Equal-tempered pitch of a MIDI note number (69 = A4 = 440 Hz).
  static float Midi(int note);
};

}  // namespace qm
