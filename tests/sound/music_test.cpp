// The shipped music: composed from its description, more than a minute long,
// and looping without a seam.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/scenes/MusicScore.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/DataFile.h"

namespace qm {
namespace {

double Rms(const std::vector<float>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(count));
}

TEST(MusicTest, TheLoopLastsOverAMinuteAndJoinsItsStartWithoutASeam) {
  DataDocument doc = DataDocument::Load("sounds.json");
  MusicScore score = MusicScore::Compose(doc.root()["music"]);
  EXPECT_GE(score.length, 60.0f);
  for (const auto& n : score.notes) ASSERT_LT(n.start, score.length);
  auto clip = AudioSynth::Sequence("music", score.notes, score.length, 5, /*wrap*/ true);
  const auto& s = clip->samples();
  ASSERT_EQ(s.size(), static_cast<size_t>(std::ceil(score.length * AudioClip::SampleRate)));
  // Across the join the sound goes on (the last bar rings into the first, and
  // the first bar's downbeat may well be louder) with no jump between samples.
  const size_t window = AudioClip::SampleRate / 50;  // 20 ms
  const double end = Rms(s, s.size() - window, window), start = Rms(s, 0, window);
  EXPECT_GT(end, 0.005);
  EXPECT_GT(start, end * 0.25);
  EXPECT_LT(std::fabs(s.front() - s.back()), 0.2f);

  // Without wrapping, the tails ringing past the end are cut and the start is bare.
  auto cut = AudioSynth::Sequence("cut", score.notes, score.length, 5, /*wrap*/ false);
  EXPECT_LT(Rms(cut->samples(), 0, 64), Rms(s, 0, 64));
}

TEST(MusicTest, ABadDescriptionStopsWithThePlace) {
  struct Case {
    const char* text;
    const char* says;
  };
  for (
      Case c :
      {Case{
           R"({"bpm": 104, "volume": 0.3, "seed": 1, "progression": [["H", "minor"]], "sections": [{"bars": 4, "parts": ["pad"]}]})",
           "root"},
       Case{
           R"({"bpm": 104, "volume": 0.3, "seed": 1, "progression": [["A", "minor"]], "sections": [{"bars": 4, "parts": ["flute"]}]})",
           "a part is one of"},
       Case{
           R"({"bpm": 104, "volume": 0.3, "seed": 1, "progression": [["A", "minor"]], "sections": [{"bars": 400, "parts": ["pad"]}]})",
           "bars"}}) {
    DataDocument doc = DataDocument::FromText(c.text, "sounds.json");
    try {
      MusicScore::Compose(doc.root());
      ADD_FAILURE() << c.text;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace qm
