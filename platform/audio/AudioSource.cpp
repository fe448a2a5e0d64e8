/*
 * Starts clips through the scene's AudioSystem and remembers the channel of the main one. Play
 * settles the take, level and start time; Update then carries volume and mute changes to that
 * channel, and isPlaying asks the channel or, failing that, the clock. One-shots leave no channel
 * behind, so Stop and Update do not reach them.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace qm {

namespace {
AudioSystem& System(Component& c) { return AudioSystem::Ensure(c.scene()); }
}  // namespace

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
  if (!clip) {
    _playWhenClipped = true;
    return;
  }
  AudioSystem& a = System(*this);
  if (_channel >= 0) a.StopChannel(_channel, this);
  AudioClip* take = clip;
  if (!takes.empty()) {
    // Draw 0 to 1 is spread over the clip (0) and the takes (1 up): with two takes, 0.6 * 3 = 1.8
    // picks takes[0]. A draw of exactly 1 lands past the end and, like a null take, falls back to
    // the clip.
    const size_t pick = static_cast<size_t>((NextUnit() * 0.5f + 0.5f) * static_cast<float>(takes.size() + 1));
    if (pick > 0 && pick <= takes.size() && takes[pick - 1]) take = takes[pick - 1];
  }
  // The varied level stands for this play; a change of volume applies over it.
  _level = levelJitter > 0 ? 1.0f + levelJitter * NextUnit() : 1.0f;
  _appliedVolume = (mute ? 0.0f : volume) * _level;
  _channel = a.PlayOn(*take, _appliedVolume, loop, this);
  _startedAt = scene().time().unscaledTime();
  _playing = true;
}

void AudioSource::SetClip(AudioClip* c) {
  if (_channel >= 0) System(*this).StopChannel(_channel, this);
  _channel = -1;
  _playing = false;
  clip = c;
  if (clip && _playWhenClipped) Play();
  // Setting a null clip also drops a remembered Play.
  _playWhenClipped = false;
}

void AudioSource::Stop() {
  _playWhenClipped = false;
  if (_channel >= 0) System(*this).StopChannel(_channel, this);
  _channel = -1;
  _playing = false;
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
  if (!c) return;
  System(*this).PlayOn(*c, mute ? 0.0f : volume * volumeScale, false, nullptr);
}

float AudioSource::NextUnit() {
  // xorshift32: small, and the source's own.
  _dice ^= _dice << 13;
  _dice ^= _dice >> 17;
  _dice ^= _dice << 5;
  // 20001 steps from 0 to 20000 become -1 to 1, both ends included.
  return static_cast<float>(_dice % 20001u) / 10000.0f - 1.0f;
}

bool AudioSource::isPlaying() const {
  if (!_playing || !clip) return false;
  AudioSystem* a = scene().GetSystem<AudioSystem>();
  if (a && a->hasDevice() && _channel >= 0) return a->ChannelPlaying(_channel, this);
  // No device: as long as the clip would take.
  return loop || scene().time().unscaledTime() - _startedAt < clip->length();
}

void AudioSource::Update() {
  if (_channel < 0) return;
  float v = (mute ? 0.0f : volume) * _level;
  if (v != _appliedVolume) {
    System(*this).SetChannelVolume(_channel, v, this);
    _appliedVolume = v;
  }
}

void AudioSource::OnDisable() {
  _playWhenClipped = false;
  Stop();
}

void AudioSource::OnDestroy() {
  if (AudioSystem* a = scene().GetSystem<AudioSystem>()) a->ReleaseOwner(this);
}

}  // namespace qm
