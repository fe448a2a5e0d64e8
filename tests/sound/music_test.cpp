// The shipped music: sections on one bar grid, each looping on its own; a
// change of section waits for a bar line and crossfades; the same recipe
// gives the same samples; a bad recipe stops with its place.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/scenes/MusicScore.h"
#include "game/flow/MusicDirector.h"
#include "platform/audio/MusicMix.h"
#include "platform/core/DataFile.h"

namespace qm {
namespace {

MusicScore Shipped() {
  DataDocument doc = DataDocument::Load("sounds.json");
  return MusicScore::Compose(doc.root()["music"]);
}

// `count` samples of the music, with the cue set to `to` once `at` samples
// have been taken (never, for `at` past the end).
std::vector<int16_t> Play(const std::shared_ptr<const MusicSections>& music, int from, size_t count, size_t at = 0,
                          int to = 0) {
  music->cue->wanted = from;
  MusicStream stream(music);
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    if (i == at && at > 0) music->cue->wanted = to;
    out[i] = stream.Next();
  }
  return out;
}

double Rms(const std::vector<int16_t>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(count)) / 32767.0;
}

TEST(MusicTest, TheMenusAndEachStretchOfTheRunHaveASectionOfWholeBarsThatLoopsWithoutASeam) {
  const MusicScore score = Shipped();
  // The menus' section and at least two for the run, rising from 0 m.
  ASSERT_GE(score.sections.size(), 3u);
  ASSERT_EQ(score.runFrom.size() + 1, score.sections.size());
  EXPECT_EQ(score.runFrom.front(), 0.0f);
  auto music = score.Make(std::make_shared<MusicCue>());
  size_t parts = 0;
  for (size_t s = 0; s < music->sections.size(); ++s) {
    SCOPED_TRACE(s);
    const size_t loop = music->sections[s]->loopSamples();
    EXPECT_EQ(loop % score.barSamples, 0u);
    EXPECT_GE(loop, 4 * score.barSamples);
    // Notes only: the run's sections are fuller as they go.
    if (s >= 1) {
      EXPECT_GT(score.sections[s].notes.size(), parts);
      parts = score.sections[s].notes.size();
    }
    // Across the join the sound goes on, with no jump between samples.
    const auto v = Play(music, static_cast<int>(s), loop + 2000);
    const size_t window = AudioClip::SampleRate / 50;
    EXPECT_GT(Rms(v, loop - window, window), 0.005);
    EXPECT_GT(Rms(v, loop, window), 0.005);
    EXPECT_LT(std::abs(v[loop] - v[loop - 1]), 6000);
  }
}

TEST(MusicTest, AChangeWaitsForTheBarLineThenCrossfadesIntoTheNewSectionsFirstBar) {
  const MusicScore score = Shipped();
  auto music = score.Make(std::make_shared<MusicCue>());
  const size_t bar = music->barSamples, fade = music->fadeSamples, n = 4 * bar;
  ASSERT_GT(fade, bar / 8);  // a crossfade, not a cut
  ASSERT_LT(fade, bar);
  const auto menus = Play(music, 0, n);
  const auto run = Play(music, 1, n);
  // Asked for halfway through the second bar: it comes at the third bar line.
  const auto changed = Play(music, 0, n, bar + bar / 2, 1);
  const size_t line = 2 * bar;
  for (size_t i = 0; i < line; ++i) ASSERT_EQ(changed[i], menus[i]) << "sample " << i << " before the bar line";
  int peak = 0;
  for (size_t j = 0; j < fade; ++j) {
    const float t = static_cast<float>(j) / static_cast<float>(fade);
    const float expect = (1 - t) * menus[line + j] + t * run[j];
    ASSERT_NEAR(changed[line + j], expect, 2.0f) << "sample " << j << " of the crossfade";
    peak = std::max(peak, std::abs(static_cast<int>(changed[line + j])));
  }
  // After it, the new section from its first bar, alone.
  for (size_t j = fade; line + j < n; ++j) ASSERT_EQ(changed[line + j], run[j]) << "sample " << j << " after";
  EXPECT_NE(changed[line + fade / 2], menus[line + fade / 2]);
  EXPECT_LE(peak, 32767 * 95 / 100 + 2);

  // A wish taken back before the bar line changes nothing.
  music->cue->wanted = 0;
  MusicStream stream(music);
  for (size_t i = 0; i < n; ++i) {
    if (i == bar / 4) music->cue->wanted = 2;
    if (i == bar / 2) music->cue->wanted = 0;
    ASSERT_EQ(stream.Next(), menus[i]) << "sample " << i;
  }
  EXPECT_EQ(stream.section(), 0);
}

TEST(MusicTest, TheSameRecipeGivesTheSameSamples) {
  auto a = Shipped().Make(std::make_shared<MusicCue>());
  auto b = Shipped().Make(std::make_shared<MusicCue>());
  EXPECT_EQ(a->gain, b->gain);
  const size_t bar = a->barSamples;
  EXPECT_EQ(Play(a, 0, 3 * bar, bar / 3, 3), Play(b, 0, 3 * bar, bar / 3, 3));
}

TEST(MusicTest, TheMenusHaveTheirSectionAndTheRunRisesWithItsDistance) {
  const std::vector<float> from = {0, 80, 200};
  struct Case {
    bool running;
    float metres;
    int section;
  };
  for (Case c : {Case{false, 0, 0}, Case{false, 500, 0}, Case{true, 0, 1}, Case{true, 79.9f, 1}, Case{true, 80, 2},
                 Case{true, 199, 2}, Case{true, 200, 3}, Case{true, 5000, 3}}) {
    EXPECT_EQ(MusicDirector::SectionFor(c.running, c.metres, from), c.section) << c.running << " " << c.metres;
  }
  EXPECT_EQ(MusicDirector::SectionFor(true, 100, {}), 0);
}

TEST(MusicTest, ABadRecipeStopsWithTheFileThePlaceAndTheRule) {
  const std::string good = R"("bpm": 104, "volume": 0.3, "seed": 1, "fadeBeats": 2, "progression": [["A", "minor"]])";
  const std::string menus = R"("menus": {"phrases": [{"bars": 4, "parts": ["pad"]}]})";
  const std::string run = R"("run": [{"from": 0, "phrases": [{"bars": 4, "parts": ["pad"]}]}])";
  struct Case {
    std::string text;
    const char* place;
    const char* says;
  };
  const std::vector<Case> cases = {
      {R"({"bpm": 104, "volume": 0.3, "seed": 1, "fadeBeats": 2, "progression": [["H", "minor"]], )" + menus + ", " +
           run + "}",
       "progression", "root"},
      {"{" + good + R"(, "menus": {"phrases": [{"bars": 4, "parts": ["flute"]}]}, )" + run + "}", "menus",
       "a part is one of"},
      {"{" + good + R"(, "menus": {"phrases": [{"bars": 4, "parts": ["pad", "pad"]}]}, )" + run + "}", "menus",
       "named once"},
      {"{" + good + R"(, "menus": {"phrases": [{"bars": 400, "parts": ["pad"]}]}, )" + run + "}", "bars", ""},
      {"{" + good + ", " + menus + R"(, "run": [{"from": 5, "phrases": [{"bars": 4, "parts": ["pad"]}]}]})", "from",
       "from 0 m"},
      {"{" + good + ", " + menus +
           R"(, "run": [{"from": 0, "phrases": [{"bars": 4, "parts": ["pad"]}]}, {"from": 0, "phrases": [{"bars": 4, "parts": ["kick"]}]}]})",
       "from", "further than the last"},
      {"{" + good + ", " + menus + R"(, "run": []})", "run", ""},
      {"{" + good + ", " + menus + ", " + run + R"(, "tempo": 90})", "tempo", ""},
      {R"({"bpm": 104, "volume": 0.3, "seed": 1, "fadeBeats": 0, "progression": [["A", "minor"]], )" + menus + ", " +
           run + "}",
       "fadeBeats", ""},
      {"{" + good + R"(, "menus": {"phrases": [{"bars": 64, "parts": ["pad"]}, {"bars": 64, "parts": ["pad"]}]}, )" +
           run + "}",
       "bars", "128 bars"},
      {"{" + good + ", " + menus + "}", "run", ""},
  };
  for (const Case& c : cases) {
    DataDocument doc = DataDocument::FromText(c.text, "sounds.json");
    try {
      MusicScore::Compose(doc.root());
      ADD_FAILURE() << c.text;
    } catch (const DataError& e) {
      const std::string what = e.what();
      EXPECT_EQ(e.file, "sounds.json") << what;
      EXPECT_NE(e.path.find(c.place), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace qm
