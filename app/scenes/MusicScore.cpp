#include "app/scenes/MusicScore.h"

#include <algorithm>
#include <string>

#include "platform/core/Random.h"

namespace qm {

namespace {

using W = AudioSynth::Wave;

AudioSynth::Tone Voice(W wave, float seconds, float hz, float volume, float attack, float decay, float noise = 0,
                       float cutoff = 0.3f) {
  AudioSynth::Tone t;
  t.wave = wave;
  t.duration = seconds;
  t.startHz = t.endHz = hz;
  t.volume = volume;
  t.attack = attack;
  t.decay = decay;
  t.noise = noise;
  t.noiseCutoff = cutoff;
  return t;
}

int RootOf(const DataNode& n) {
  static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  const std::string s = n.asString();
  for (int i = 0; i < 12; ++i)
    if (s == names[i]) return i;
  n.Fail("a chord's root is one of C, C#, D, D#, E, F, F#, G, G#, A, A#, B");
}

}  // namespace

MusicScore MusicScore::Compose(const DataNode& m) {
  m.AllowOnly({"bpm", "volume", "seed", "progression", "sections"});
  const float bpm = m.FloatIn("bpm", 40, 240);
  const float volume = m.FloatIn("volume", 0, 1);
  // Its own sequence, so the lead is the same every launch.
  RandomSequence dice(static_cast<uint32_t>(m.IntIn("seed", 0, 1000000)) + 1u);
  const DataNode prog = m["progression"];
  prog.RequireSize(1, 16);
  struct Chord {
    int root;
    bool minor;
  };
  std::vector<Chord> chords;
  prog.ForEach([&](const DataNode& c, size_t) {
    c.RequireSize(2, 2);
    const std::string q = c[1].asString();
    if (q != "major" && q != "minor") c[1].Fail("a chord is major or minor");
    chords.push_back({RootOf(c[0]), q == "minor"});
  });
  const DataNode sections = m["sections"];
  sections.RequireSize(1, 16);

  const float beat = 60.0f / bpm, bar = beat * 4;
  MusicScore out;
  int barIndex = 0;
  sections.ForEach([&](const DataNode& sec, size_t) {
    sec.AllowOnly({"bars", "parts"});
    const int bars = sec.IntIn("bars", 1, 64);
    bool pad = false, bass = false, arp = false, lead = false, kick = false, snare = false, hats = false;
    sec["parts"].RequireSize(1, 7);
    sec["parts"].ForEach([&](const DataNode& p, size_t) {
      const std::string s = p.asString();
      if (s == "pad")
        pad = true;
      else if (s == "bass")
        bass = true;
      else if (s == "arp")
        arp = true;
      else if (s == "lead")
        lead = true;
      else if (s == "kick")
        kick = true;
      else if (s == "snare")
        snare = true;
      else if (s == "hats")
        hats = true;
      else
        p.Fail("a part is one of pad, bass, arp, lead, kick, snare, hats");
    });
    for (int b = 0; b < bars; ++b, ++barIndex) {
      const Chord& c = chords[static_cast<size_t>(barIndex) % chords.size()];
      const float t0 = static_cast<float>(barIndex) * bar;
      // Chord tones from the root: third and fifth.
      const int third = c.minor ? 3 : 4;
      const int tones[3] = {0, third, 7};
      const int base = 48 + c.root;  // around C3
      auto add = [&](float at, const AudioSynth::Tone& tone) { out.notes.push_back({at, tone}); };
      if (pad)
        for (int k : tones)
          add(t0, Voice(W::Triangle, bar * 1.1f, AudioSynth::Midi(base + 12 + k), volume * 0.22f, 0.35f, bar * 0.9f));
      if (bass)
        for (float at : {0.0f, 2.0f, 3.5f})
          add(t0 + at * beat, Voice(W::Triangle, beat * 0.9f, AudioSynth::Midi(base - 12), volume * 0.7f, 0.005f,
                                    beat * 0.5f, 0.05f, 0.1f));
      if (arp)
        for (int i = 0; i < 8; ++i) {
          const int k = tones[i % 3] + (i >= 4 ? 12 : 0);
          add(t0 + static_cast<float>(i) * beat * 0.5f,
              Voice(W::Sine, beat * 0.45f, AudioSynth::Midi(base + 24 + k), volume * 0.22f, 0.004f, beat * 0.2f));
        }
      if (lead) {
        // A phrase of chord and passing tones, mostly on the beat.
        const int scale[7] = {0, 2, third, 5, 7, c.minor ? 8 : 9, c.minor ? 10 : 11};
        float at = 0;
        while (at < 4.0f - 1e-3f) {
          const float len = dice.Below(3) == 0 ? 1.0f : 0.5f;
          const int degree = dice.Below(4) == 0 ? scale[dice.Below(7)] : tones[dice.Below(3)];
          add(t0 + at * beat, Voice(W::Square, beat * len * 0.95f, AudioSynth::Midi(base + 24 + degree), volume * 0.13f,
                                    0.01f, beat * len * 0.6f));
          at += len;
        }
      }
      for (int i = 0; i < 4; ++i) {
        const float at = t0 + static_cast<float>(i) * beat;
        if (kick && (i == 0 || i == 2)) {
          AudioSynth::Tone k = Voice(W::Sine, 0.18f, 130, volume * 0.9f, 0.001f, 0.07f);
          k.endHz = 45;
          add(at, k);
        }
        if (snare && (i == 1 || i == 3)) add(at, Voice(W::Noise, 0.16f, 200, volume * 0.35f, 0.001f, 0.05f, 1, 0.6f));
        if (hats) {
          add(at, Voice(W::Noise, 0.04f, 8000, volume * 0.12f, 0.0005f, 0.012f, 1, 1.0f));
          add(at + beat * 0.5f, Voice(W::Noise, 0.04f, 8000, volume * 0.08f, 0.0005f, 0.01f, 1, 1.0f));
        }
      }
    }
  });
  out.length = static_cast<float>(barIndex) * bar;
  return out;
}

}  // namespace qm
