#include "platform/audio/AudioSynth.h"

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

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
  for (size_t i = 0; i < count; ++i) {
    float time = static_cast<float>(i) / sr;
    if (time >= t.duration) break;
    float k = t.duration > 0 ? time / t.duration : 0;
    float f0 = std::max(1.0f, t.startHz), f1 = std::max(1.0f, t.endHz);
    float freq = f0 * std::pow(f1 / f0, k);
    if (t.vibratoDepth > 0) freq *= 1.0f + t.vibratoDepth * std::sin(2 * Mathf::PI * t.vibratoHz * time);
    phase += freq / sr;
    phase -= std::floor(phase);
    float osc = 0;
    switch (t.wave) {
      case AudioSynth::Wave::Sine: osc = std::sin(2 * Mathf::PI * phase); break;
      case AudioSynth::Wave::Square: osc = phase < 0.5f ? 0.7f : -0.7f; break;
      case AudioSynth::Wave::Triangle: osc = 4 * std::fabs(phase - 0.5f) - 1; break;
      case AudioSynth::Wave::Saw: osc = 2 * phase - 1; break;
      case AudioSynth::Wave::Noise: osc = 0; break;
    }
    float n = noise.Next();
    lp += Mathf::Clamp01(t.noiseCutoff) * (n - lp);
    float noiseShare = t.wave == AudioSynth::Wave::Noise ? 1.0f : Mathf::Clamp01(t.noise);
    // The low-passed noise is quieter than white noise: lift it back up.
    float x = osc * (1 - noiseShare) + lp * noiseShare * (1.0f + 1.0f / std::max(0.05f, t.noiseCutoff) * 0.35f);
    float env = time < t.attack ? time / std::max(1e-4f, t.attack)
                                : std::exp(-(time - t.attack) / std::max(1e-4f, t.decay));
    float tail = t.duration - time;
    if (tail < fade) env *= tail / fade;
    out[i] += x * env * t.volume;
  }
}

}  // namespace

float AudioSynth::Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

std::unique_ptr<AudioClip> AudioSynth::Make(std::string name, const Tone& tone, uint32_t seed) {
  return Sequence(std::move(name), {{0, tone}}, 0, seed);
}

std::unique_ptr<AudioClip> AudioSynth::Sequence(std::string name, const std::vector<Note>& notes, float length,
                                                uint32_t seed) {
  float end = length;
  if (end <= 0)
    for (const Note& n : notes) end = std::max(end, n.start + n.tone.duration);
  size_t count = static_cast<size_t>(std::ceil(std::max(0.0f, end) * AudioClip::SampleRate));
  std::vector<float> samples(count, 0.0f);
  uint32_t s = seed;
  for (const Note& n : notes) {
    size_t at = static_cast<size_t>(std::max(0.0f, n.start) * AudioClip::SampleRate);
    if (at >= count) continue;
    Render(n.tone, samples.data() + at, count - at, s++ * 2654435761u + 1);
  }
  float peak = 0;
  for (float v : samples) peak = std::max(peak, std::fabs(v));
  if (peak > 0.95f)
    for (float& v : samples) v *= 0.95f / peak;
  return std::make_unique<AudioClip>(std::move(name), std::move(samples));
}

}  // namespace qm
