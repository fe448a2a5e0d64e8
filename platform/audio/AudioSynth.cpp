/*
 * Turns lists of tones into sample buffers. Make wraps one tone as a single note for Sequence,
 * which gives the result of SequenceSamples to a new clip. SequenceSamples sizes one buffer, has
 * Render add each note into it, folds any overhang back over the start and last lowers a peak that
 * is too high. Render adds to its output rather than overwriting it, so notes may overlap.
 */
#include "platform/audio/AudioSynth.h"

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Xorshift generator: the same seed repeats the same noise. A zero state would stay zero for good,
// so seed 0 becomes 1.
struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

void Render(const AudioSynth::Tone& t, float* out, size_t count, uint32_t seed) {
  const float sr = static_cast<float>(AudioClip::SampleRate);
  Noise noise(seed);
  float phase = 0, lp = 0;
  const float fade = 0.004f;  // no clicks at the end
  // A negative duration renders nothing, and count keeps the note inside the buffer.
  const size_t n = std::min(count, static_cast<size_t>(std::max(0.0f, t.duration) * sr));
  // Pitch and envelope move by a constant factor a sample: no pow or exp per sample.
  const float f0 = std::max(1.0f, t.startHz), f1 = std::max(1.0f, t.endHz);
  // The n-th root of the pitch ratio: 440 to 880 Hz over 4 samples multiplies by about 1.189 each
  // time.
  const double sweep = n > 0 ? std::pow(static_cast<double>(f1 / f0), 1.0 / static_cast<double>(n)) : 1.0;
  // After t.decay seconds the product of these factors is 1/e, about 0.37.
  const float fall = std::exp(-1.0f / (sr * std::max(1e-4f, t.decay)));
  const size_t attackSamples = static_cast<size_t>(std::max(0.0f, t.attack) * sr);
  const float noiseShare = t.wave == AudioSynth::Wave::Noise ? 1.0f : Mathf::Clamp01(t.noise);
  // The low-passed noise is quieter than white noise: lift it back up.
  const float lift = 1.0f + 1.0f / std::max(0.05f, t.noiseCutoff) * 0.35f;
  const float cutoff = Mathf::Clamp01(t.noiseCutoff);
  double freq = f0;
  float decayEnv = 1.0f;
  const float vibratoStep = 2 * Mathf::PI * t.vibratoHz / sr;
  for (size_t i = 0; i < n; ++i) {
    const float time = static_cast<float>(i) / sr;
    float f = static_cast<float>(freq);
    // The sweep advances apart from f, so the vibrato below never builds up in it.
    freq *= sweep;
    if (t.vibratoDepth > 0) f *= 1.0f + t.vibratoDepth * std::sin(vibratoStep * static_cast<float>(i));
    phase += f / sr;
    // The wave shapes below rely on a phase in [0, 1).
    phase -= std::floor(phase);
    float osc = 0;
    switch (t.wave) {
      case AudioSynth::Wave::Sine: osc = std::sin(2 * Mathf::PI * phase); break;
      case AudioSynth::Wave::Square: osc = phase < 0.5f ? 0.7f : -0.7f; break;
      case AudioSynth::Wave::Triangle: osc = 4 * std::fabs(phase - 0.5f) - 1; break;
      case AudioSynth::Wave::Saw: osc = 2 * phase - 1; break;
      case AudioSynth::Wave::Noise: osc = 0; break;
    }
    float x = osc * (1 - noiseShare);
    if (noiseShare > 0) {
      // A cutoff of 1 passes the noise unchanged; 0 holds lp at zero.
      lp += cutoff * (noise.Next() - lp);
      x += lp * noiseShare * lift;
    }
    float env;
    if (i < attackSamples) {
      env = static_cast<float>(i) / static_cast<float>(attackSamples);
    } else {
      env = decayEnv;
      decayEnv *= fall;
    }
    // The last 4 ms fade in a straight line: 1 ms before the end the gain is 0.25.
    const float tail = t.duration - time;
    if (tail < fade) env *= tail / fade;
    out[i] += x * env * t.volume;
  }
}

}  // namespace

// Twelve notes double the pitch: 81 gives 880 Hz.
float AudioSynth::Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

std::unique_ptr<AudioClip> AudioSynth::Make(std::string name, const Tone& tone, uint32_t seed) {
  return Sequence(std::move(name), {{0, tone}}, 0, seed);
}

std::unique_ptr<AudioClip> AudioSynth::Sequence(std::string name, const std::vector<Note>& notes, float length,
                                                uint32_t seed, bool wrap) {
  return std::make_unique<AudioClip>(std::move(name), SequenceSamples(notes, length, seed, wrap));
}

std::vector<float> AudioSynth::SequenceSamples(const std::vector<Note>& notes, float length, uint32_t seed, bool wrap) {
  float end = length;
  if (end <= 0)
    for (const Note& n : notes) end = std::max(end, n.start + n.tone.duration);
  size_t count = static_cast<size_t>(std::ceil(std::max(0.0f, end) * AudioClip::SampleRate));
  // A loop keeps the tails that run past its end and lays them over its start.
  float overhang = 0;
  if (wrap)
    for (const Note& n : notes) overhang = std::max(overhang, n.start + n.tone.duration - end);
  const size_t extra = static_cast<size_t>(std::ceil(std::max(0.0f, overhang) * AudioClip::SampleRate));
  std::vector<float> samples(count + extra, 0.0f);
  uint32_t s = seed;
  for (const Note& n : notes) {
    size_t at = static_cast<size_t>(std::max(0.0f, n.start) * AudioClip::SampleRate);
    // A skipped note takes no seed, so s moves on only for rendered notes.
    if (at >= samples.size()) continue;
    Render(n.tone, samples.data() + at, samples.size() - at, s++ * 2654435761u + 1);
  }
  // The modulo lets an overhang longer than the clip go round repeatedly: with count 100, overhang
  // sample 230 lands on 30.
  for (size_t i = 0; i < extra && count > 0; ++i) samples[i % count] += samples[count + i];
  samples.resize(count);
  float peak = 0;
  for (float v : samples) peak = std::max(peak, std::fabs(v));
  // Runs after the fold, which can raise the peak. A peak of 1.9 halves every sample; a quiet
  // buffer is left as it is.
  if (peak > 0.95f)
    for (float& v : samples) v *= 0.95f / peak;
  return samples;
}

}  // namespace qm
