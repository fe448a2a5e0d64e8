#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSynth.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace qm::test {

TEST(AudioClipTest, EveryGameClipIsMadeAudibleAndInRange) {
  for (const std::string& name : AudioClip::StandardNames()) {
    AudioClip* c = AudioClip::Get(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(AudioClip::Get(name), c) << "made once";
    EXPECT_GT(c->length(), 0.04f) << name;
    // The music needs the wider limit, since its loop lasts 32 * 60 / 112, about 17.14 s.
    EXPECT_LT(c->length(), name == "music" ? 30.0f : 2.0f) << name;
    EXPECT_GT(c->peak(), 0.05f) << name;
    EXPECT_LE(c->peak(), 1.0f) << name;
    // Ends in silence: no click when it stops.
    EXPECT_LT(std::fabs(c->samples().back()), 0.02f) << name;
  }
  EXPECT_EQ(AudioClip::Get("no such sound"), nullptr);
  // The loop is a whole number of bars: 32 beats at 112 a minute.
  EXPECT_NEAR(AudioClip::Get("music")->length(), 32 * 60.0f / 112.0f, 1e-3f);
}

TEST(AudioSynthTest, TonesHaveTheirLengthAndPitch) {
  EXPECT_FLOAT_EQ(AudioSynth::Midi(69), 440.0f);
  // Note 81 is twelve semitones above 69, one octave, so its frequency doubles.
  EXPECT_NEAR(AudioSynth::Midi(81), 880.0f, 1e-3f);
  AudioSynth::Tone t;
  t.duration = 0.1f;
  t.startHz = t.endHz = 441;  // 100 samples a cycle
  t.decay = 100;
  auto clip = AudioSynth::Make("beep", t);
  // 0.1 s at 44100 samples a second.
  EXPECT_EQ(clip->samples().size(), 4410u);
  int crossings = 0;
  const auto& s = clip->samples();
  // Adds one wherever the sign differs between neighbouring samples, with zero counted as
  // positive. 4410 samples at 100 a cycle are 44.1 cycles, hence about 88 changes.
  for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  EXPECT_NEAR(crossings, 88, 2);  // two a cycle, 44 cycles
}

// A long clip is mixed a stretch at a time; a note sounds in it as it does
// alone, wherever it falls: at the start, across a stretch's end, and
// rung past the loop's end and laid over its start. A loud pile is brought
// down to 0.95 as a short clip is.
TEST(AudioSynthTest, ALongClipSoundsAsItsNotesDoAlone) {
  AudioSynth::Tone t;
  t.wave = AudioSynth::Wave::Sine;
  t.duration = 1.0f;
  t.startHz = 330;
  t.endHz = 520;
  t.volume = 0.4f;
  t.decay = 0.5f;
  const std::vector<float> alone = AudioSynth::Make("alone", t)->samples();
  const float length = 12.0f;
  auto clip = AudioSynth::Sequence("long", {{0, t}, {1.5f, t}, {length - 0.5f, t}}, length, 1, /*wrap*/ true);
  const std::vector<float> s = clip->samples();
  ASSERT_EQ(s.size(), static_cast<size_t>(length * AudioClip::SampleRate));
  const size_t across = static_cast<size_t>(1.5f * AudioClip::SampleRate);
  const size_t half = alone.size() / 2;
  float worst = 0;
  for (size_t i = half; i < alone.size(); ++i) worst = std::max(worst, std::fabs(s[i] - alone[i]));
  // From 1.5 s to 2.5 s, across the first stretch's end, the second note alone.
  for (size_t i = 0; i < alone.size(); ++i) worst = std::max(worst, std::fabs(s[across + i] - alone[i]));
  // The start holds the first note and the tail of the last one.
  for (size_t i = 0; i < half; ++i) worst = std::max(worst, std::fabs(s[i] - alone[i] - alone[half + i]));
  EXPECT_LT(worst, 3.0f / 32767.0f);

  AudioSynth::Tone loud = t;
  loud.volume = 0.9f;
  auto pile = AudioSynth::Sequence("pile", {{4, loud}, {4, loud}, {4, loud}}, 10.0f);
  EXPECT_NEAR(pile->peak(), 0.95f, 2.0f / 32767.0f);
}

// A loop made as it plays is the same notes mixed whole and wrapped, the
// first time round and every time after (a note ringing past the end sounds
// over the start, one starting past the end sounds where it wraps to), and
// it is brought to the same level.
TEST(AudioSynthTest, AStreamedLoopIsTheWrappedSequenceEveryTimeRound) {
  AudioSynth::Tone t;
  t.duration = 1.0f;
  t.startHz = 330;
  t.endHz = 520;
  t.volume = 0.4f;
  t.decay = 0.5f;
  t.noise = 0.3f;
  AudioSynth::Tone loud = t;
  loud.volume = 0.9f;
  const float length = 3.0f;
  for (bool piled : {false, true}) {
    std::vector<AudioSynth::Note> notes = {{0, t}, {1.2f, t}, {length - 0.4f, t}, {length + 0.1f, t}};
    if (piled) notes.insert(notes.end(), {{1.2f, loud}, {1.2f, loud}});
    const std::vector<float> whole = AudioSynth::Sequence("whole", notes, length, 9, /*wrap*/ true)->samples();
    auto clip = AudioSynth::Loop("loop", notes, length, 9);
    ASSERT_EQ(static_cast<size_t>(std::lround(clip->length() * AudioClip::SampleRate)), whole.size());
    EXPECT_TRUE(clip->pcm().empty()) << "nothing is held";
    LoopStream stream(clip->loop());
    float worst = 0, peak = 0;
    for (size_t i = 0; i < 3 * whole.size(); ++i) {
      const float v = static_cast<float>(stream.Next()) / 32767.0f;
      worst = std::max(worst, std::fabs(v - whole[i % whole.size()]));
      peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LT(worst, 2.0f / 32767.0f) << (piled ? "piled" : "plain");
    if (piled) {
      EXPECT_NEAR(peak, 0.95f, 2.0f / 32767.0f);
    }
    EXPECT_NEAR(clip->peak(), peak, 1.0f / 32767.0f);
  }
}

class AudioSourceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = std::make_unique<Scene>();
    audio = &AudioSystem::Ensure(*scene);
    SceneObject& o = scene->CreateObject("Speaker");
    source = &o.AddComponent<AudioSource>();
  }
  void TearDown() override {
    AudioListener::SetPause(false);
    scene.reset();
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) scene->Frame(1.0 / 60);
  }
  std::unique_ptr<Scene> scene;
  AudioSystem* audio = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceFixture, WithoutADeviceEveryCallWorksSilently) {
  ASSERT_FALSE(audio->hasDevice());
  source->Play();  // no clip: nothing
  EXPECT_FALSE(source->isPlaying());
  source->clip = AudioClip::Get("splash");
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Seconds(source->clip->length() + 0.1f);
  EXPECT_FALSE(source->isPlaying());

  source->clip = AudioClip::Get("music");
  source->loop = true;
  source->Play();
  Seconds(1);
  EXPECT_TRUE(source->isPlaying());
  AudioListener::SetPause(true);
  EXPECT_TRUE(AudioListener::pause());
  AudioListener::SetPause(false);
  source->mute = true;
  Seconds(0.1f);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());

  source->PlayOneShot(AudioClip::Get("gem"));
  source->PlayOneShot(nullptr);
  // The Play without a clip and the one-shot of null are not counted, which leaves splash, music
  // and gem.
  EXPECT_EQ(audio->playCount(), 3);
  EXPECT_EQ(audio->recentClips(), (std::vector<std::string>{"splash", "music", "gem"}));
}

// A clip made after start-up (the music): a Play asked for before it is
// there starts it when it comes, unless it was stopped or disabled meanwhile.
TEST_F(AudioSourceFixture, APlayBeforeTheClipIsThereStartsWhenItComes) {
  source->loop = true;
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  source->SetClip(AudioClip::Get("music"));
  EXPECT_TRUE(source->isPlaying());

  source->SetClip(nullptr);
  source->Play();
  // Stop also withdraws a Play that is still waiting for its clip.
  source->Stop();
  source->SetClip(AudioClip::Get("music"));
  EXPECT_FALSE(source->isPlaying()) << "stopped before it came";

  source->SetClip(nullptr);
  source->Play();
  source->gameObject().SetActive(false);
  // Enabling the object again does not bring the waiting Play back.
  source->gameObject().SetActive(true);
  source->SetClip(AudioClip::Get("music"));
  EXPECT_FALSE(source->isPlaying()) << "disabled before it came";
}

TEST_F(AudioSourceFixture, DisablingASourceStopsIt) {
  source->clip = AudioClip::Get("music");
  source->loop = true;
  source->Play();
  source->gameObject().SetActive(false);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceFixture, TheDummyDeviceOpensAndPlaysThrough) {
  // SDL_AUDIODRIVER=dummy in tests: a device that swallows the sound.
  std::string error;
  if (!audio->Open(error)) GTEST_SKIP() << error;
  source->clip = AudioClip::Get("music");
  source->loop = true;
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  AudioListener::SetPause(true);
  source->PlayOneShot(AudioClip::Get("button"));
  AudioListener::SetPause(false);
  AudioListener::SetVolume(0.5f);
  source->volume = 0.2f;
  Seconds(0.05f);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  // TearDown restores only the pause, so the volume has to be put back here.
  AudioListener::SetVolume(1);
}

namespace {
std::mutex g_heardLock;
std::vector<int16_t> g_heard;
void Hear(void*, Uint8* stream, int bytes) {
  std::lock_guard lock(g_heardLock);
  const auto* s = reinterpret_cast<const int16_t*>(stream);
  g_heard.insert(g_heard.end(), s, s + bytes / 2);
}
}  // namespace

// What the device mixes for a streamed loop is the loop's own samples, round
// after round, at the source's volume.
TEST_F(AudioSourceFixture, TheDevicePlaysAStreamedLoopAsItsSamples) {
  std::string error;
  if (!audio->Open(error)) GTEST_SKIP() << error;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  if (frequency != AudioClip::SampleRate || channels != 1) GTEST_SKIP() << "the device took another format";
  AudioSynth::Tone t;
  t.duration = 0.3f;
  t.startHz = 440;
  t.endHz = 660;
  t.volume = 0.5f;
  auto clip = AudioSynth::Loop("tune", {{0.05f, t}, {0.15f, t}}, 0.5f, 3);
  const std::vector<float> loop = clip->samples();
  {
    std::lock_guard lock(g_heardLock);
    g_heard.clear();
  }
  Mix_SetPostMix(Hear, nullptr);
  source->clip = clip.get();
  source->loop = true;
  source->Play();
  const size_t want = 3 * loop.size();
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(g_heardLock);
      if (g_heard.size() >= want) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  source->Stop();
  Mix_SetPostMix(nullptr, nullptr);
  std::lock_guard lock(g_heardLock);
  ASSERT_GE(g_heard.size(), want);
  // Silence first, from before the channel started; then the loop, twice
  // over. The loop itself opens with 50 ms of silence: the first sound heard
  // is its first.
  auto at = [&](size_t i) { return static_cast<int>(std::lround(loop[i % loop.size()] * 32767.0f)); };
  size_t first = 0;
  while (at(first) == 0) ++first;
  size_t heard = 0;
  while (heard < g_heard.size() && g_heard[heard] == 0) ++heard;
  ASSERT_GE(heard, first);
  const size_t start = heard - first;
  const size_t rounds = 2 * loop.size();
  ASSERT_LE(start + rounds, g_heard.size());
  int worst = 0;
  for (size_t i = 0; i < rounds; ++i) worst = std::max(worst, std::abs(g_heard[start + i] - at(i)));
  EXPECT_LE(worst, 1);
}

TEST_F(AudioSourceFixture, ASoundThatEndedNeverStopsTheChannelsNextSound) {
  std::string error;
  if (!audio->Open(error)) GTEST_SKIP() << error;
  source->clip = AudioClip::Get("button");
  source->Play();
  // The click ends by itself (the device plays in real time).
  for (int i = 0; i < 200 && source->isPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(source->isPlaying());
  auto& music = scene->CreateObject("Music").AddComponent<AudioSource>();
  music.clip = AudioClip::Get("music");
  music.loop = true;
  music.Play();    // takes the freed channel
  source->Play();  // the next click
  source->volume = 0.3f;
  Seconds(0.05f);
  EXPECT_TRUE(music.isPlaying()) << "the click stopped the music on its old channel";
  source->Stop();
  EXPECT_TRUE(music.isPlaying());
}

}  // namespace qm::test
