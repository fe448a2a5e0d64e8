/*
 * Holds a sound as finished 16-bit samples, as a loop score or as sectioned music; the last two
 * are rendered through a stream when samples are wanted. A clip enters a common list when built
 * and leaves it when destroyed, so that the backend data of all clips can be released in one
 * sweep. Get builds the named clips from synth recipes on first request and keeps them.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/audio/AudioSynth.h"
#include "platform/audio/MusicMix.h"

namespace qm {

namespace {
// Never destroyed: the clip library's clips outlive every other static.
std::vector<AudioClip*>& AllClips() {
  static auto* all = new std::vector<AudioClip*>();
  return *all;
}
}  // namespace

Pcm Pcm::FromFloats(float* block, size_t count) {
  Pcm p;
  if (!block) return p;
  // In place, front to back: the 16-bit sample i lands in bytes 2i..2i+1,
  // never past float i's own bytes, so nothing unread is overwritten.
  auto* out = reinterpret_cast<int16_t*>(block);
  for (size_t i = 0; i < count; ++i) out[i] = Sample(block[i]);
  // The block may move here, so the old pointer must not be used after a successful call. Zero
  // samples are kept away from realloc, whose result for size zero varies between libraries.
  void* shrunk = count ? std::realloc(block, count * sizeof(int16_t)) : nullptr;
  if (!shrunk && count) shrunk = block;  // a failed shrink keeps the block as it is
  if (!count) std::free(block);
  p._data = static_cast<int16_t*>(shrunk);
  p._size = count;
  return p;
}

// The list holds the clip's address, which stays right because clips can be neither copied nor
// moved.
AudioClip::AudioClip(std::string name, Pcm samples) : _name(std::move(name)), _pcm(std::move(samples)) {
  AllClips().push_back(this);
}

AudioClip::AudioClip(std::string name, std::shared_ptr<const LoopScore> loop)
    : _name(std::move(name)), _loop(std::move(loop)) {
  AllClips().push_back(this);
}

AudioClip::AudioClip(std::string name, std::shared_ptr<const MusicSections> music)
    : _name(std::move(name)), _music(std::move(music)) {
  AllClips().push_back(this);
}

// Sectioned music counts as long as its first section, or 0 without sections; length() follows
// from this.
size_t AudioClip::sampleCount() const {
  if (_music) return _music->sections.empty() ? 0 : _music->sections.front()->loopSamples();
  return _loop ? _loop->loopSamples() : _pcm.size();
}

// Dividing by 32767 undoes Pcm::Sample's scaling, so 32767 comes back as exactly 1. A streamed
// clip is rendered anew on each call.
std::vector<float> AudioClip::samples() const {
  std::vector<float> out(sampleCount());
  if (_loop) {
    LoopStream stream(_loop);
    for (float& v : out) v = static_cast<float>(stream.Next()) / 32767.0f;
    return out;
  }
  if (_music) {
    MusicStream stream(_music);
    for (float& v : out) v = static_cast<float>(stream.Next()) / 32767.0f;
    return out;
  }
  for (size_t i = 0; i < _pcm.size(); ++i) out[i] = static_cast<float>(_pcm.data()[i]) / 32767.0f;
  return out;
}

AudioClip::~AudioClip() {
  ReleaseNative();
  std::erase(AllClips(), this);
}

// Clearing both pointers makes a second call harmless, so a clip may be destroyed after
// ReleaseAllNative has run. A chunk set without a release function is just forgotten.
void AudioClip::ReleaseNative() {
  if (_chunk && _release) _release(_chunk);
  _chunk = nullptr;
  _release = nullptr;
}

void AudioClip::ReleaseAllNative() {
  // A release function must not create or destroy clips, as that would change the list during this
  // walk.
  for (AudioClip* c : AllClips()) c->ReleaseNative();
}

// For a streamed clip this renders a whole round into a temporary vector, so it costs far more
// than a getter.
float AudioClip::peak() const {
  if (_loop || _music) {
    float p = 0;
    for (float v : samples()) p = std::max(p, std::fabs(v));
    return p;
  }
  int p = 0;
  // Widened to int first: the absolute value of -32768 does not fit in 16 bits.
  for (size_t i = 0; i < _pcm.size(); ++i) p = std::max(p, std::abs(static_cast<int>(_pcm.data()[i])));
  return static_cast<float>(p) / 32767.0f;
}

// These names match the branches in Build; a new clip needs an entry in both places.
const std::vector<std::string>& AudioClip::StandardNames() {
  static const std::vector<std::string> names = {"whoosh",      "hit",    "zap",         "grunt",          "gem",
                                                 "splash",      "button", "purchase_ok", "purchase_error", "chest",
                                                 "finish_line", "music"};
  return names;
}

namespace {

using W = AudioSynth::Wave;
using Tone = AudioSynth::Tone;
using Note = AudioSynth::Note;

// Noise share, noise cutoff and vibrato keep Tone's defaults; recipes that need them set them
// afterwards.
Tone T(W wave, float dur, float f0, float f1, float vol, float attack, float decay) {
  Tone t;
  t.wave = wave;
  t.duration = dur;
  t.startHz = f0;
  t.endHz = f1;
  t.volume = vol;
  t.attack = attack;
  t.decay = decay;
  return t;
}

// Returns null for an unknown name. Note starts and lengths are in seconds, pitches in hertz.
std::unique_ptr<AudioClip> Build(const std::string& name) {
  const auto M = AudioSynth::Midi;
  if (name == "whoosh") {
    // The zero pitches do not matter, since Render gives the Noise wave no oscillator.
    Tone air = T(W::Noise, 0.4f, 0, 0, 0.55f, 0.12f, 0.12f);
    air.noise = 1;
    // A low cutoff lets little of each new random value through, for a dull rush; the click of
    // "hit" uses 0.5 and is brighter.
    air.noiseCutoff = 0.08f;
    Tone body = T(W::Sine, 0.4f, 320, 110, 0.25f, 0.1f, 0.12f);
    return AudioSynth::Sequence(name, {{0, air}, {0, body}});
  }
  if (name == "hit") {
    Tone thud = T(W::Sine, 0.18f, 190, 55, 0.8f, 0.002f, 0.06f);
    Tone click = T(W::Noise, 0.05f, 0, 0, 0.35f, 0.001f, 0.015f);
    click.noise = 1;
    click.noiseCutoff = 0.5f;
    return AudioSynth::Sequence(name, {{0, thud}, {0, click}});
  }
  if (name == "zap") {
    Tone buzz = T(W::Square, 0.6f, 95, 70, 0.35f, 0.005f, 0.3f);
    buzz.vibratoHz = 31;
    // Swings the pitch between 0.55 and 1.45 times its value, so the opening 95 Hz wavers from
    // about 52 to 138 Hz.
    buzz.vibratoDepth = 0.45f;
    buzz.noise = 0.45f;
    buzz.noiseCutoff = 0.7f;
    return AudioSynth::Make(name, buzz, 7);
  }
  if (name == "grunt") {
    Tone g = T(W::Saw, 0.26f, 150, 95, 0.4f, 0.02f, 0.12f);
    g.vibratoHz = 9;
    g.vibratoDepth = 0.06f;
    g.noise = 0.15f;
    g.noiseCutoff = 0.2f;
    return AudioSynth::Make(name, g, 3);
  }
  if (name == "gem") {
    // The second note enters at 0.06 s while the first still sounds, with a faint partial an
    // octave above it (105 is 93 + 12).
    return AudioSynth::Sequence(name, {{0, T(W::Sine, 0.12f, M(88), M(88), 0.4f, 0.002f, 0.05f)},
                                       {0.06f, T(W::Sine, 0.3f, M(93), M(93), 0.45f, 0.002f, 0.1f)},
                                       {0.06f, T(W::Triangle, 0.3f, M(105), M(105), 0.1f, 0.002f, 0.06f)}});
  }
  if (name == "splash") {
    Tone water = T(W::Noise, 0.7f, 0, 0, 0.6f, 0.01f, 0.22f);
    water.noise = 1;
    water.noiseCutoff = 0.35f;
    Tone plunk = T(W::Sine, 0.25f, 260, 70, 0.5f, 0.003f, 0.08f);
    // Length 0 lets the notes decide: the water ends last, at 0.01 + 0.7 = 0.71 s.
    return AudioSynth::Sequence(name, {{0, plunk}, {0.01f, water}}, 0, 11);
  }
  if (name == "button") return AudioSynth::Make(name, T(W::Sine, 0.07f, 900, 650, 0.45f, 0.001f, 0.025f));
  if (name == "purchase_ok") {
    std::vector<Note> n;
    int notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
      n.push_back(
          {0.07f * static_cast<float>(i), T(W::Triangle, 0.25f, M(notes[i]), M(notes[i]), 0.4f, 0.003f, 0.09f)});
    return AudioSynth::Sequence(name, n);
  }
  if (name == "purchase_error") {
    return AudioSynth::Sequence(name, {{0, T(W::Square, 0.12f, 220, 200, 0.25f, 0.003f, 0.08f)},
                                       {0.15f, T(W::Square, 0.18f, 185, 160, 0.25f, 0.003f, 0.1f)}});
  }
  if (name == "chest") {
    // Climbs two octaves in half a second; the sparkle enters at 0.4 s, before the climb ends.
    Tone rise = T(W::Saw, 0.5f, 180, 720, 0.18f, 0.05f, 0.3f);
    std::vector<Note> n = {{0, rise}};
    int sparkle[] = {91, 95, 98, 103};
    for (int i = 0; i < 4; ++i)
      n.push_back(
          {0.4f + 0.06f * static_cast<float>(i), T(W::Sine, 0.35f, M(sparkle[i]), M(sparkle[i]), 0.3f, 0.002f, 0.12f)});
    return AudioSynth::Sequence(name, n);
  }
  if (name == "finish_line") {
    std::vector<Note> n;
    int notes[] = {79, 84, 88, 91};
    float at[] = {0, 0.14f, 0.28f, 0.42f};
    for (int i = 0; i < 4; ++i) {
      float len = i == 3 ? 0.9f : 0.2f;
      n.push_back({at[i], T(W::Square, len, M(notes[i]), M(notes[i]), 0.18f, 0.005f, i == 3 ? 0.4f : 0.1f)});
      // The same note an octave lower, under the square wave.
      n.push_back(
          {at[i], T(W::Triangle, len, M(notes[i] - 12), M(notes[i] - 12), 0.25f, 0.005f, i == 3 ? 0.4f : 0.1f)});
    }
    return AudioSynth::Sequence(name, n);
  }
  if (name == "music") {
    // Eight bars at 112 beats a minute; the clip's length is exactly the
    // bars, so it loops without a seam.
    const float beat = 60.0f / 112.0f;
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};  // Am F C G
    std::vector<Note> n;
    for (int bar = 0; bar < 8; ++bar) {
      const int* ch = chords[bar % 4];
      float t0 = static_cast<float>(bar) * 4 * beat;
      for (int b = 0; b < 4; ++b) {
        // Two octaves below the chord's first note: 57 - 24 = 33, which is 55 Hz.
        int root = ch[0] - 24;
        n.push_back({t0 + static_cast<float>(b) * beat,
                     T(W::Triangle, beat * 0.9f, M(root), M(root), 0.22f, 0.005f, beat * 0.5f)});
      }
      for (int s = 0; s < 8; ++s) {
        // Up the chord, up again an octave higher, then back to the start: the first bar plays 57
        // 60 64 69 72 76 57 60.
        int note = ch[s % 3] + (s >= 3 && s < 6 ? 12 : 0);
        n.push_back({t0 + static_cast<float>(s) * beat * 0.5f,
                     T(W::Sine, beat * 0.45f, M(note), M(note), 0.1f, 0.004f, beat * 0.25f)});
      }
      Tone hat = T(W::Noise, 0.05f, 0, 0, 0.05f, 0.001f, 0.015f);
      hat.noise = 1;
      hat.noiseCutoff = 0.9f;
      for (int s = 0; s < 4; ++s) n.push_back({t0 + (static_cast<float>(s) + 0.5f) * beat, hat});
    }
    // The 32 beats last about 17.14 s. Loop keeps the notes and not the samples, which would take
    // about 1.5 MB.
    return AudioSynth::Loop(name, n, 32 * beat, 5);
  }
  return nullptr;
}

}  // namespace

// The returned clip belongs to the library, and its address stays good as the map grows. The lock
// is held while building, so two threads asking for one name cannot build it twice. Unknown names
// are not remembered and go through Build again each time.
AudioClip* AudioClip::Get(std::string_view name) {
  static std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> library;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (auto it = library.find(name); it != library.end()) return it->second.get();
  auto clip = Build(std::string(name));
  if (!clip) return nullptr;
  AudioClip* raw = clip.get();
  library.emplace(std::string(name), std::move(clip));
  return raw;
}

}  // namespace qm
