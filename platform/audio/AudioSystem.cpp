#include "platform/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSynth.h"
#include "platform/audio/MusicMix.h"
#include "platform/core/EngineLog.h"

namespace qm {

namespace {

// A clip in the device's own format (44.1 kHz, 16-bit, mono) is played in
// place from the clip's samples: no copy is made. Any other device gets a
// WAV image that the mixer converts.
Mix_Chunk* MakeChunk(const AudioClip& clip) {
  const auto& s = clip.pcm();
  const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) && frequency == AudioClip::SampleRate && format == AUDIO_S16SYS &&
      channels == 1 && !s.empty())
    return Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(s.data())), dataBytes);
  std::vector<uint8_t> wav(44 + dataBytes);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&wav[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&wav[at], &v, 2); };
  std::memcpy(&wav[0], "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(&wav[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 1);  // mono
  put32(24, AudioClip::SampleRate);
  put32(28, AudioClip::SampleRate * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(&wav[36], "data", 4);
  put32(40, dataBytes);
  if (dataBytes) std::memcpy(&wav[44], s.data(), dataBytes);
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

void FreeChunk(void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); }

// A streamed loop plays as a channel effect over a looped chunk of silence:
// the channel's volume, pause and halt then work as for any clip. The effect
// writes the loop's samples over the silence, at the device's own rate and
// channels (the mixer applies the volume after effects).
struct LoopPlay {
  std::optional<LoopStream> loop;      // a loop
  std::unique_ptr<MusicStream> music;  // or music in sections
  int16_t Next() { return music ? music->Next() : loop->Next(); }
  int channels = 1;
  double step = 1;  // loop samples a device frame
  double frac = 0;
  int16_t prev = 0, next = 0;
};

void LoopEffect(int, void* buffer, int bytes, void* data) {
  auto* play = static_cast<LoopPlay*>(data);
  auto* out = static_cast<int16_t*>(buffer);
  const int frames = bytes / (2 * play->channels);
  for (int f = 0; f < frames; ++f) {
    int16_t v;
    if (play->step == 1) {
      v = play->Next();
    } else {
      for (play->frac += play->step; play->frac >= 1; play->frac -= 1) {
        play->prev = play->next;
        play->next = play->Next();
      }
      v = static_cast<int16_t>(play->prev + (play->next - play->prev) * play->frac);
    }
    for (int c = 0; c < play->channels; ++c) out[f * play->channels + c] = v;
  }
}

// The mixer drops a channel's effects when it stops, whatever stopped it.
void LoopDone(int, void* data) { delete static_cast<LoopPlay*>(data); }

constexpr size_t kSilenceSamples = 2048;
int16_t g_silence[kSilenceSamples] = {};

// The master bus's settings, read by the mixer's thread.
std::atomic<float> g_headroom{1.0f};
std::atomic<float> g_ceiling{0.89f};
std::atomic<float> g_releaseSeconds{0.08f};

// Mixer thread only: the limiter's gain, and what it saw (logged at close).
struct LimiterState {
  float gain = 1.0f;
  uint64_t samples = 0;
  uint64_t saturated = 0;  // came to it at full scale (the channels' sum clipped)
  uint64_t turnedDown = 0;
};
LimiterState g_limiter;

// A peak limiter with an instant attack: the gain drops to what keeps this
// sample at the ceiling, so no sample leaves above it; it recovers
// exponentially.
void LimitMix(void*, Uint8* stream, int bytes) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS || frequency <= 0) return;
  const float ceiling = std::fmin(0.999f, std::fmax(0.05f, g_ceiling.load(std::memory_order_relaxed)));
  const float release = std::fmax(0.001f, g_releaseSeconds.load(std::memory_order_relaxed));
  const float recover = 1.0f - std::exp(-1.0f / (release * static_cast<float>(frequency)));
  auto* s = reinterpret_cast<int16_t*>(stream);
  const int n = bytes / 2;
  LimiterState& l = g_limiter;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(s[i]) / 32768.0f;
    const float a = std::fabs(x);
    if (s[i] >= 32767 || s[i] <= -32767) ++l.saturated;
    const float target = a > ceiling ? ceiling / a : 1.0f;
    l.gain = std::fmin(target, l.gain + (1.0f - l.gain) * recover);
    if (l.gain < 0.9999f) ++l.turnedDown;
    s[i] = static_cast<int16_t>(std::lround(x * l.gain * 32767.0f));
  }
  l.samples += static_cast<uint64_t>(n);
}

int MixVolume(float v) {
  v *= g_headroom.load(std::memory_order_relaxed);
  return static_cast<int>(std::lround(std::fmax(0.0f, std::fmin(1.0f, v)) * MIX_MAX_VOLUME));
}

}  // namespace

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() {
  if (_open) {
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);  // the mixer thread leaves the limiter before its counts are read
    const LimiterState& l = g_limiter;
    if (l.samples > 0)
      EngineLog::Info(std::string("sound: ") + std::to_string(l.samples) + " samples mixed, " +
                      std::to_string(l.saturated) + " reached the limiter at full scale, " +
                      std::to_string(l.turnedDown) + " were turned down");
    if (_silence) Mix_FreeChunk(static_cast<Mix_Chunk*>(_silence));
    AudioClip::ReleaseAllNative();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioSystem::PauseOpenDevice(bool paused) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels)) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

void AudioSystem::SetMaster(float headroom, float ceiling, float releaseSeconds) {
  g_headroom.store(std::fmax(0.0f, std::fmin(1.0f, headroom)), std::memory_order_relaxed);
  g_ceiling.store(ceiling, std::memory_order_relaxed);
  g_releaseSeconds.store(releaseSeconds, std::memory_order_relaxed);
}

float AudioSystem::MasterHeadroom() { return g_headroom.load(std::memory_order_relaxed); }

void AudioSystem::SetOpenDeviceVolume(float volume) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels)) return;
  Mix_MasterVolume(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

AudioSystem& AudioSystem::Ensure(Scene& scene) {
  if (auto* a = scene.GetSystem<AudioSystem>()) return *a;
  return scene.AddSystem<AudioSystem>();
}

bool AudioSystem::Open(std::string& error) {
  if (_open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  // Mono, as every sound of the game is: the clips play in place, and the
  // device's own layer spreads them over the speakers.
  if (Mix_OpenAudio(AudioClip::SampleRate, AUDIO_S16SYS, 1, 1024) != 0) {
    error = std::string("no sound device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(Channels);
  Mix_SetPostMix(LimitMix, nullptr);
  _owners.assign(Channels, nullptr);
  _open = true;
  Mix_MasterVolume(
      static_cast<int>(std::lround(std::fmax(0.0f, std::fmin(1.0f, AudioListener::volume())) * MIX_MAX_VOLUME)));
  if (AudioListener::pause()) Mix_Pause(-1);
  return true;
}

void AudioSystem::NotePlay(const AudioClip& clip) {
  ++_plays;
  if (_recent.size() >= 64) _recent.erase(_recent.begin());
  _recent.push_back(clip.name());
}

int AudioSystem::PlayLoop(AudioClip& clip, bool loop) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS || channels < 1 || frequency <= 0)
    return -1;
  if (!_silence) _silence = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(g_silence), sizeof(g_silence));
  if (!_silence) return -1;
  auto* silence = static_cast<Mix_Chunk*>(_silence);
  // Once through: as many turns of the silence as the loop lasts.
  const double frames = static_cast<double>(silence->alen) / (2.0 * channels);
  const int turns = loop ? -1 : static_cast<int>(std::ceil(clip.length() * frequency / frames)) - 1;
  // The effect is in place before the channel starts, so no block of
  // silence is heard first.
  const int ch = Mix_GroupAvailable(-1);
  if (ch < 0) return -1;
  auto* play = new LoopPlay;
  if (clip.music())
    play->music = std::make_unique<MusicStream>(clip.music());
  else
    play->loop.emplace(clip.loop());
  play->channels = channels;
  play->step = static_cast<double>(AudioClip::SampleRate) / frequency;
  if (!Mix_RegisterEffect(ch, LoopEffect, LoopDone, play)) {
    delete play;
    return -1;
  }
  if (Mix_PlayChannel(ch, silence, turns) < 0) {
    Mix_UnregisterEffect(ch, LoopEffect);
    return -1;
  }
  return ch;
}

int AudioSystem::PlayOn(AudioClip& clip, float volume, bool loop, AudioSource* owner) {
  NotePlay(clip);
  if (!_open) return -1;
  if (clip.loop() || clip.music()) {
    const int ch = PlayLoop(clip, loop);
    if (ch < 0 || ch >= Channels) return -1;
    Mix_Volume(ch, MixVolume(volume));
    _owners[static_cast<size_t>(ch)] = owner;
    if (AudioListener::pause()) Mix_Pause(ch);
    return ch;
  }
  if (!clip.nativeChunk()) {
    Mix_Chunk* c = MakeChunk(clip);
    if (!c) return -1;
    clip.SetNativeChunk(c, &FreeChunk);
  }
  int ch = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(clip.nativeChunk()), loop ? -1 : 0);
  if (ch < 0 || ch >= Channels) return -1;  // every channel busy: the sound is dropped
  Mix_Volume(ch, MixVolume(volume));
  _owners[static_cast<size_t>(ch)] = owner;
  if (AudioListener::pause()) Mix_Pause(ch);
  return ch;
}

void AudioSystem::StopChannel(int channel, const AudioSource* owner) {
  if (!_open || channel < 0 || channel >= Channels) return;
  if (_owners[static_cast<size_t>(channel)] != owner) return;
  Mix_HaltChannel(channel);
  _owners[static_cast<size_t>(channel)] = nullptr;
}

bool AudioSystem::ChannelPlaying(int channel, const AudioSource* owner) const {
  if (!_open || channel < 0 || channel >= Channels) return false;
  // Mix_Playing also counts paused channels, so a paused sound still reads as playing.
  return _owners[static_cast<size_t>(channel)] == owner && Mix_Playing(channel);
}

void AudioSystem::SetChannelVolume(int channel, float volume, const AudioSource* owner) {
  if (_open && channel >= 0 && channel < Channels && _owners[static_cast<size_t>(channel)] == owner)
    Mix_Volume(channel, MixVolume(volume));
}

void AudioSystem::ApplyPause(bool paused) {
  if (!_open) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

void AudioSystem::ReleaseOwner(const AudioSource* owner) {
  if (!_open) return;
  // One owner may be recorded on several channels, so the scan does not stop at the first.
  for (int ch = 0; ch < Channels; ++ch)
    if (_owners[static_cast<size_t>(ch)] == owner) {
      Mix_HaltChannel(ch);
      _owners[static_cast<size_t>(ch)] = nullptr;
    }
}

}  // namespace qm
