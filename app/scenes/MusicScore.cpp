/*
 * Turns a music description into timed notes, and those notes into playable loops. Compose checks
 * the data, fixes the bar length and the chord list, then has a single Composer write the menus'
 * section followed by the run's sections. That Composer is shared because it counts bars across
 * all of them. Each section is written bar by bar, adding notes for the parts its phrase switches
 * on. Make later wraps each section's notes in a loop of whole bars and passes on the bar and fade
 * lengths with the cue.
 */
#include "app/scenes/MusicScore.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Random.h"

namespace qm {

namespace {

using W = AudioSynth::Wave;

// Start and end pitch are set equal, so the voice holds its note. The kick overwrites endHz
// afterwards to get its drop.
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

// The index into the table is the root's distance from C in semitones, so "A" gives 9. Names must
// match exactly, and flats are not accepted. Fail has to leave the function, as nothing is
// returned after it.
int RootOf(const DataNode& n) {
  static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  const std::string s = n.asString();
  for (int i = 0; i < 12; ++i)
    if (s == names[i]) return i;
  n.Fail("a chord's root is one of C, C#, D, D#, E, F, F#, G, G#, A, A#, B");
}

struct Chord {
  int root;
  bool minor;
};

// The order must match kPartNames, since a name's index there is used as its Part. kParts stays
// last because it sizes the arrays.
enum Part { Pad, Bass, Arp, Lead, Kick, Snare, Hats, kParts };
const char* const kPartNames[kParts] = {"pad", "bass", "arp", "lead", "kick", "snare", "hats"};

// The chords, volume and barSamples must be set before Section is called, which divides by the
// number of chords. totalBars runs on from one call to the next.
struct Composer {
  std::vector<Chord> chords;
  float volume = 0;
  size_t barSamples = 0;
  int totalBars = 0;

  // Seconds of a point on the grid, half a sample late so that it turns
  // back into exactly its sample.
  float At(double samples) const { return static_cast<float>((samples + 0.5) / AudioClip::SampleRate); }

  MusicScore::Section Section(const DataNode& sec, uint32_t seed) {
    const DataNode phrases = sec["phrases"];
    phrases.RequireSize(1, 16);
    // Its own sequence, so the lead is the same every launch.
    RandomSequence dice(seed);
    MusicScore::Section out;
    const double bar = static_cast<double>(barSamples), beatS = bar / 4 / AudioClip::SampleRate;
    const float beat = static_cast<float>(beatS);
    phrases.ForEach([&](const DataNode& ph, size_t) {
      ph.AllowOnly({"bars", "parts"});
      const int bars = ph.IntIn("bars", 1, 64);
      // The sum covers the menus and the run together, so two phrases of 64 bars anywhere use up
      // the whole allowance.
      totalBars += bars;
      // Every bar is mixed once at start-up, to find the level.
      if (totalBars > 128) ph["bars"].Fail("the music's sections hold at most 128 bars in all");
      bool on[kParts] = {};
      const DataNode parts = ph["parts"];
      parts.RequireSize(1, kParts);
      parts.ForEach([&](const DataNode& p, size_t) {
        const std::string s = p.asString();
        int k = 0;
        while (k < kParts && s != kPartNames[k]) ++k;
        if (k == kParts) p.Fail("a part is one of pad, bass, arp, lead, kick, snare, hats");
        if (on[k]) p.Fail("a part is named once in a phrase");
        on[k] = true;
      });
      // out.bars is not reset between phrases, so the progression carries on across them. With 4
      // chords and a first phrase of 6 bars, the second phrase starts on chord 6 % 4 = 2.
      for (int b = 0; b < bars; ++b, ++out.bars) {
        const Chord& c = chords[static_cast<size_t>(out.bars) % chords.size()];
        const double t0 = static_cast<double>(out.bars) * bar;
        auto at = [&](double beats) { return At(t0 + beats * bar / 4); };
        // Chord tones from the root: third and fifth.
        const int third = c.minor ? 3 : 4;
        const int tones[3] = {0, third, 7};
        // The root adds 0 to 11, so A minor has base 57 and the chord tones 57, 60 and 64 before a
        // part shifts them by octaves.
        const int base = 48 + c.root;  // around C3
        const float barS = beat * 4;
        auto add = [&](float when, const AudioSynth::Tone& tone) { out.notes.push_back({when, tone}); };
        // Pad notes last 1.1 bars, so a chord is still sounding when the next one enters.
        if (on[Pad])
          for (int k : tones)
            add(at(0),
                Voice(W::Triangle, barS * 1.1f, AudioSynth::Midi(base + 12 + k), volume * 0.22f, 0.35f, barS * 0.9f));
        if (on[Bass])
          for (double b4 : {0.0, 2.0, 3.5})
            add(at(b4), Voice(W::Triangle, beat * 0.9f, AudioSynth::Midi(base - 12), volume * 0.7f, 0.005f, beat * 0.5f,
                              0.05f, 0.1f));
        // Eight eighth notes cycle through the three tones, an octave up from the fifth note on.
        // In a minor chord the steps are 0, 3, 7, 0, 15, 19, 12, 15.
        if (on[Arp])
          for (int i = 0; i < 8; ++i) {
            const int k = tones[i % 3] + (i >= 4 ? 12 : 0);
            add(at(i * 0.5),
                Voice(W::Sine, beat * 0.45f, AudioSynth::Midi(base + 24 + k), volume * 0.22f, 0.004f, beat * 0.2f));
          }
        if (on[Lead]) {
          // A phrase of chord and passing tones, mostly on the beat.
          const int scale[7] = {0, 2, third, 5, 7, c.minor ? 8 : 9, c.minor ? 10 : 11};
          double b4 = 0;
          // The lengths are 1 or 0.5, so the last note may start at 3.5 and run half a beat over
          // the bar line. The next bar begins again at 0.
          while (b4 < 4.0 - 1e-3) {
            // The draws share one sequence, so adding, removing or reordering a draw changes all
            // the lead notes that follow in this section.
            const double len = dice.Below(3) == 0 ? 1.0 : 0.5;
            const int degree = dice.Below(4) == 0 ? scale[dice.Below(7)] : tones[dice.Below(3)];
            const float lenS = beat * static_cast<float>(len);
            add(at(b4), Voice(W::Square, lenS * 0.95f, AudioSynth::Midi(base + 24 + degree), volume * 0.13f, 0.01f,
                              lenS * 0.6f));
            b4 += len;
          }
        }
        for (int i = 0; i < 4; ++i) {
          if (on[Kick] && (i == 0 || i == 2)) {
            AudioSynth::Tone k = Voice(W::Sine, 0.18f, 130, volume * 0.9f, 0.001f, 0.07f);
            k.endHz = 45;
            add(at(i), k);
          }
          if (on[Snare] && (i == 1 || i == 3))
            add(at(i), Voice(W::Noise, 0.16f, 200, volume * 0.35f, 0.001f, 0.05f, 1, 0.6f));
          if (on[Hats]) {
            add(at(i), Voice(W::Noise, 0.04f, 8000, volume * 0.12f, 0.0005f, 0.012f, 1, 1.0f));
            add(at(i + 0.5), Voice(W::Noise, 0.04f, 8000, volume * 0.08f, 0.0005f, 0.01f, 1, 1.0f));
          }
        }
      }
    });
    return out;
  }
};

}  // namespace

MusicScore MusicScore::Compose(const DataNode& m) {
  m.AllowOnly({"bpm", "volume", "seed", "fadeBeats", "progression", "menus", "run"});
  const float bpm = m.FloatIn("bpm", 40, 240);
  Composer c;
  c.volume = m.FloatIn("volume", 0, 1);
  const auto seed = static_cast<uint32_t>(m.IntIn("seed", 0, 1000000));
  const float fadeBeats = m.FloatIn("fadeBeats", 0.25f, 16);
  const DataNode prog = m["progression"];
  prog.RequireSize(1, 16);
  prog.ForEach([&](const DataNode& ch, size_t) {
    ch.RequireSize(2, 2);
    const std::string q = ch[1].asString();
    if (q != "major" && q != "minor") ch[1].Fail("a chord is major or minor");
    c.chords.push_back({RootOf(ch[0]), q == "minor"});
  });
  // A bar is a whole number of eighth notes of whole samples, so every
  // section's loop, and every bar line, falls on the same samples.
  const double bar = 4 * 60.0 / bpm * AudioClip::SampleRate;
  // Rounding the eighth and multiplying back moves the bar at most 4 samples from the exact tempo,
  // and keeps half beats on whole samples.
  c.barSamples = static_cast<size_t>(std::lround(bar / 8)) * 8;

  MusicScore out;
  out.barSamples = c.barSamples;
  // A quarter of a bar is one beat, so a fadeBeats of 2 gives half a bar.
  out.fadeSamples = static_cast<size_t>(std::lround(fadeBeats * static_cast<double>(c.barSamples) / 4));
  const DataNode menus = m["menus"];
  menus.AllowOnly({"phrases"});
  // Each section gets a seed of its own: with seed 7 the menus use 8 and the run's sections 9, 10
  // and so on.
  out.sections.push_back(c.Section(menus, seed + 1));
  const DataNode run = m["run"];
  run.RequireSize(1, 8);
  run.ForEach([&](const DataNode& sec, size_t i) {
    sec.AllowOnly({"from", "phrases"});
    const float from = sec.FloatIn("from", 0, 100000);
    if (i == 0 && from != 0) sec["from"].Fail("the run's first section plays from 0 m");
    // Distances must rise strictly, so 0, 80, 80 stops at the third section.
    if (i > 0 && from <= out.runFrom.back())
      sec["from"].Fail("each of the run's sections starts further than the last");
    out.runFrom.push_back(from);
    out.sections.push_back(c.Section(sec, seed + 2 + static_cast<uint32_t>(i)));
  });
  return out;
}

std::shared_ptr<const MusicSections> MusicScore::Make(std::shared_ptr<MusicCue> cue, uint32_t seed) const {
  std::vector<std::shared_ptr<const LoopScore>> loops;
  // The loops keep the order of sections: loop 0 is the menus', and loop i + 1 goes with
  // runFrom[i].
  for (const Section& s : sections)
    loops.push_back(
        std::make_shared<const LoopScore>(s.notes, static_cast<size_t>(s.bars) * barSamples, seed, /*wrap*/ true));
  return std::make_shared<const MusicSections>(std::move(loops), barSamples, fadeSamples, std::move(cue));
}

}  // namespace qm
