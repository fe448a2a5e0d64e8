/*
 * Turns notes into samples, either in one go or as an endless stream. Both ways add up tones with
 * Render. SequencePcm mixes short clips in a single float block and tames the peak; long ones go
 * through LoopScore, which sorts the notes and measures a gain, and LoopStream, which mixes them
 * block by block. Noise seeds are numbered the same way on both paths.
 */
#include "platform/audio/AudioSynth.h"

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qm {

namespace {

struct Noise {
  uint32_t s;
  // Zero would stay zero through every shift and xor, so it is replaced.
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

// Adds to what out already holds, so the caller must supply zeroed or mixed samples. Phase, filter
// and envelope start afresh on each call, so a note has to be rendered whole; LoopStream sizes its
// window for that. A buffer shorter than the tone cuts it without the fade.
void Render(const AudioSynth::Tone& t, float* out, size_t count, uint32_t seed) {
  const float sr = static_cast<float>(AudioClip::SampleRate);
  Noise noise(seed);
  float phase = 0, lp = 0;
  const float fade = 0.004f;  // no clicks at the end
  const size_t n = std::min(count, static_cast<size_t>(std::max(0.0f, t.duration) * sr));
  // Pitch and envelope move by a constant factor a sample: no pow or exp per sample.
  const float f0 = std::max(1.0f, t.startHz), f1 = std::max(1.0f, t.endHz);
  // The n-th root of the pitch ratio, so the glide is even to the ear: from 320 to 110 Hz it
  // passes about 188 Hz halfway, not 215. The floor of 1 Hz keeps the ratio finite.
  const double sweep = n > 0 ? std::pow(static_cast<double>(f1 / f0), 1.0 / static_cast<double>(n)) : 1.0;
  // decay is the time in which the level falls to about 37%; a tone lasting three such times ends
  // near 5%.
  const float fall = std::exp(-1.0f / (sr * std::max(1e-4f, t.decay)));
  const size_t attackSamples = static_cast<size_t>(std::max(0.0f, t.attack) * sr);
  const float noiseShare = t.wave == AudioSynth::Wave::Noise ? 1.0f : Mathf::Clamp01(t.noise);
  // The low-passed noise is quieter than white noise: lift it back up.
  const float lift = 1.0f + 1.0f / std::max(0.05f, t.noiseCutoff) * 0.35f;
  // The share of the way the filter moves to each new random value: 1 passes white noise
  // unchanged. At 0.08 the lift is 1 + 12.5 * 0.35 = 5.375, and it cannot exceed 8.
  const float cutoff = Mathf::Clamp01(t.noiseCutoff);
  double freq = f0;
  float decayEnv = 1.0f;
  const float vibratoStep = 2 * Mathf::PI * t.vibratoHz / sr;
  for (size_t i = 0; i < n; ++i) {
    const float time = static_cast<float>(i) / sr;
    float f = static_cast<float>(freq);
    freq *= sweep;
    if (t.vibratoDepth > 0) f *= 1.0f + t.vibratoDepth * std::sin(vibratoStep * static_cast<float>(i));
    phase += f / sr;
    // Phase counts cycles and is kept in 0..1, the range the wave shapes below expect.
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
      lp += cutoff * (noise.Next() - lp);
      x += lp * noiseShare * lift;
    }
    float env;
    // With no attack this branch is not taken, so nothing is divided by zero. The decay starts
    // once the attack is over.
    if (i < attackSamples) {
      env = static_cast<float>(i) / static_cast<float>(attackSamples);
    } else {
      env = decayEnv;
      decayEnv *= fall;
    }
    const float tail = t.duration - time;
    // Straight down to silence over the last 4 ms: with 1 ms left the level is a quarter.
    if (tail < fade) env *= tail / fade;
    out[i] += x * env * t.volume;
  }
}

}  // namespace

// Equal temperament: note 69 is 440 Hz and 12 steps double it, so 57 gives 220 Hz.
float AudioSynth::Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

std::unique_ptr<AudioClip> AudioSynth::Make(std::string name, const Tone& tone, uint32_t seed) {
  return Sequence(std::move(name), {{0, tone}}, 0, seed);
}

std::unique_ptr<AudioClip> AudioSynth::Sequence(std::string name, const std::vector<Note>& notes, float length,
                                                uint32_t seed, bool wrap) {
  return std::make_unique<AudioClip>(std::move(name), SequencePcm(notes, length, seed, wrap));
}

std::unique_ptr<AudioClip> AudioSynth::Loop(std::string name, const std::vector<Note>& notes, float length,
                                            uint32_t seed) {
  return std::make_unique<AudioClip>(std::move(name), std::make_shared<const LoopScore>(notes, length, seed));
}

LoopScore::LoopScore(const std::vector<AudioSynth::Note>& notes, float length, uint32_t seed, bool wrap)
    : LoopScore(notes, static_cast<size_t>(std::ceil(std::max(0.0f, length) * AudioClip::SampleRate)), seed, wrap) {}

LoopScore::LoopScore(const std::vector<AudioSynth::Note>& notes, size_t samples, uint32_t seed, bool wrap)
    : _wrap(wrap) {
  // At least one sample: Place takes starts modulo this count, and a loop of zero length would
  // keep MixBlock from ever passing the end of a block.
  _count = std::max<size_t>(1, samples);
  Place(notes, seed);
}

void LoopScore::Place(const std::vector<AudioSynth::Note>& notes, uint32_t seed) {
  const bool wrap = _wrap;
  // Seeds as a sequence gives them, by a note's place among the notes that sound.
  uint32_t s = seed;
  for (const AudioSynth::Note& n : notes) {
    Entry e;
    e.start = static_cast<size_t>(std::max(0.0f, n.start) * AudioClip::SampleRate);
    // A note that starts past the end sounds where it would wrap to, or not at all.
    if (e.start >= _count && !wrap) continue;
    e.start %= _count;
    e.tone = n.tone;
    e.seed = s++ * 2654435761u + 1;
    // The longest note in samples sets how far a stream's window reaches beyond its block.
    _longest =
        std::max(_longest, static_cast<size_t>(std::ceil(std::max(0.0f, n.tone.duration) * AudioClip::SampleRate)));
    _entries.push_back(e);
  }
  // MixBlock stops at the first note beyond its block, so it needs them in order. The seeds are
  // already given, so sorting does not change a note's noise.
  std::stable_sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) { return a.start < b.start; });
  // A trial pass over one round finds the peak. It must come last, as the stream reads the count,
  // the entries and the longest note set above.
  LoopStream pass(*this);
  float peak = 0;
  for (size_t done = 0; done < _count; done += LoopStream::kBlock) {
    const float* block = pass.MixBlock();
    for (size_t i = 0, n = std::min(LoopStream::kBlock, _count - done); i < n; ++i)
      peak = std::max(peak, std::fabs(block[i]));
  }
  // Loud loops are scaled down to 0.95, quiet ones left alone: a peak of 1.9 gives a gain of 0.5.
  _gain = peak > 0.95f ? 0.95f / peak : 1.0f;
}

LoopStream::LoopStream(std::shared_ptr<const LoopScore> score, bool fresh) : LoopStream(*score, fresh) {
  // Shares ownership, so the score lives as long as the stream. The constructor taking a reference
  // only borrows it, and its caller must keep the score alive.
  _keep = std::move(score);
}

LoopStream::LoopStream(const LoopScore& score, bool fresh)
    : _score(&score), _window(kBlock + score._longest + 1, 0.0f) {
  if (!score._wrap || fresh) return;
  // The last loop's tails, which ring on into the first.
  const auto count = static_cast<int64_t>(score._count);
  std::vector<float> note;
  for (const LoopScore::Entry& e : score._entries) {
    // The note's start one round earlier, so negative: with a count of 1000 and a start of 900 it
    // is -100, and the window begins with the note's sample 100.
    const int64_t at = static_cast<int64_t>(e.start) - count;
    if (at + static_cast<int64_t>(score._longest) <= 0) continue;
    note.assign(score._longest + 1, 0.0f);
    Render(e.tone, note.data(), note.size(), e.seed);
    for (size_t i = static_cast<size_t>(-at); i < note.size() && i - static_cast<size_t>(-at) < _window.size(); ++i)
      _window[i - static_cast<size_t>(-at)] += note[i];
  }
}

// Returns kBlock samples before gain, good until the next call. The window starts at _base and has
// room for the block and the longest note, so a note is rendered once, in the block where it
// starts.
const float* LoopStream::MixBlock() {
  if (_mixed) {
    // Tails move to the front, and the space freed at the end is zeroed because Render adds to it.
    std::copy(_window.begin() + kBlock, _window.end(), _window.begin());
    std::fill(_window.end() - kBlock, _window.end(), 0.0f);
    _base += static_cast<int64_t>(kBlock);
  }
  _mixed = true;
  const auto& entries = _score->_entries;
  const auto count = static_cast<int64_t>(_score->_count);
  const int64_t end = _base + static_cast<int64_t>(kBlock);
  // A score without notes gives silence. Otherwise the walk may go round several times within one
  // block when the loop is short.
  while (!entries.empty()) {
    if (_next == entries.size()) {
      ++_cycle;
      _next = 0;
    }
    const LoopScore::Entry& e = entries[_next];
    const int64_t at = _cycle * count + static_cast<int64_t>(e.start);
    // _next stays on this note, so the next call begins with it.
    if (at >= end) break;
    const auto offset = static_cast<size_t>(at - _base);
    Render(e.tone, _window.data() + offset, _window.size() - offset, e.seed);
    ++_next;
  }
  return _window.data();
}

void LoopStream::Advance() {
  const float* block = MixBlock();
  const float gain = _score->gain();
  for (size_t i = 0; i < kBlock; ++i) _out[i] = Pcm::Sample(block[i] * gain);
  _at = 0;
}

Pcm AudioSynth::SequencePcm(const std::vector<Note>& notes, float length, uint32_t seed, bool wrap) {
  float end = length;
  // Without a length the clip ends with its last sounding note.
  if (end <= 0)
    for (const Note& n : notes) end = std::max(end, n.start + n.tone.duration);
  size_t count = static_cast<size_t>(std::ceil(std::max(0.0f, end) * AudioClip::SampleRate));
  // A loop keeps the tails that run past its end and lays them over its start.
  float overhang = 0;
  if (wrap)
    for (const Note& n : notes) overhang = std::max(overhang, n.start + n.tone.duration - end);
  const size_t extra = static_cast<size_t>(std::ceil(std::max(0.0f, overhang) * AudioClip::SampleRate));
  const size_t total = count + extra;
  // Above 8 s, or 352800 samples, where the float block would take over 1.4 MB.
  if (total > 8 * static_cast<size_t>(AudioClip::SampleRate)) {
    // A long clip is mixed a block at a time, as a loop plays, so it never
    // stands whole as floats; the same notes give the same samples.
    auto* out = static_cast<int16_t*>(std::malloc(std::max<size_t>(count, 1) * sizeof(int16_t)));
    if (!out) return {};
    LoopStream stream(std::make_shared<const LoopScore>(notes, end, seed, wrap));
    for (size_t i = 0; i < count; ++i) out[i] = stream.Next();
    return Pcm::Take(out, count);
  }
  // Each note its own noise, by its place among the notes that sound.
  std::vector<uint32_t> seeds(notes.size(), 0);
  uint32_t s = seed;
  for (size_t i = 0; i < notes.size(); ++i)
    if (static_cast<size_t>(std::max(0.0f, notes[i].start) * AudioClip::SampleRate) < total)
      seeds[i] = s++ * 2654435761u + 1;
  // A block of its own: it becomes the clip's 16-bit samples in place.
  auto* samples = static_cast<float*>(std::calloc(std::max<size_t>(total, 1), sizeof(float)));
  if (!samples) return {};
  for (size_t i = 0; i < notes.size(); ++i) {
    size_t at = static_cast<size_t>(std::max(0.0f, notes[i].start) * AudioClip::SampleRate);
    if (at >= total) continue;
    Render(notes[i].tone, samples + at, total - at, seeds[i]);
  }
  // With a count of 1000, sample 1000 is added to sample 0. The modulo also handles a tail longer
  // than the loop itself.
  for (size_t i = 0; i < extra && count > 0; ++i) samples[i % count] += samples[count + i];
  float peak = 0;
  // Measured after the tails are laid over, since they can raise the peak.
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
  if (peak > 0.95f)
    for (size_t i = 0; i < count; ++i) samples[i] *= 0.95f / peak;
  // FromFloats takes over the block and cuts it to count samples, so it is not freed here.
  return Pcm::FromFloats(samples, count);
}

}  // namespace qm
