#pragma once
// The sound device (SDL2_mixer). Opened in a window session; headless runs
// and machines without sound have no device, and every sound call then
// succeeds silently.

#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace qm {

class AudioSource;
class AudioClip;

class AudioSystem : public SceneSystem {
 public:
  static constexpr int Channels = 32;

  AudioSystem();
  ~AudioSystem() override;

  static AudioSystem& Ensure(Scene& scene);
  // SDL_mixer holds one device per process: these act on it when it is open.
  static void PauseOpenDevice(bool paused);
  static void SetOpenDeviceVolume(float volume);
  // The master bus: every channel plays at `headroom` of its volume, and a
  // peak limiter on the final mix keeps it at or under `ceiling` (of full
  // scale), turning the whole mix down at once and back up over
  // `releaseSeconds`. Takes effect on a device opened before or after.
  static void SetMaster(float headroom, float ceiling, float releaseSeconds);
  static float MasterHeadroom();

  // Opens the device; false (and silent from then on) when there is none.
  bool Open(std::string& error);
  bool hasDevice() const { return _open; }

  // Channel plumbing used by sources; each is a no-op without a device.
  int PlayOn(AudioClip& clip, float volume, bool loop, AudioSource* owner);
  // Stops the channel only while it still plays for `owner`: once a sound has
  // ended its channel may carry another source's sound (the music).
  void StopChannel(int channel, const AudioSource* owner);
  bool ChannelPlaying(int channel, const AudioSource* owner) const;
  void SetChannelVolume(int channel, float volume, const AudioSource* owner);
  void ApplyPause(bool paused);
  void ReleaseOwner(const AudioSource* owner);

  // Sounds started, with or without a device: how many, and the last clips'
  // names (newest last), so tests can tell what a player would have heard.
  int playCount() const { return _plays; }
  const std::vector<std::string>& recentClips() const { return _recent; }
  void NotePlay(const AudioClip& clip);

 private:
  // A streamed loop on a free channel; the channel, or -1.
  int PlayLoop(AudioClip& clip, bool loop);
  bool _open = false;
  void* _silence = nullptr;  // the chunk a streamed loop plays over
  std::vector<const AudioSource*> _owners;
  int _plays = 0;
  std::vector<std::string> _recent;
};

}  // namespace qm
