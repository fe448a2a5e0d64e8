#pragma once
// What the player, its hazards and its camera ask of the game that plays
// them: the player folder reaches the game flow only through this. The game
// controller implements it.

#include "game/LevelMode.h"

namespace qm {

class AudioSource;
class Dolly;

class PlayerHost {
 public:
  virtual bool IsPlaying() const = 0;
  virtual bool IsGameOver() const = 0;
  virtual bool IsDeathPossible() const = 0;
  virtual bool HasCrossedFinishLine() const = 0;
  // The screens show a run in play (the reticle is drawn only then).
  virtual bool IsRunOnScreen() const = 0;
  virtual qm::LevelMode LevelMode() const = 0;
  // The follow camera of the run, or null.
  virtual Dolly* FollowCamera() const = 0;

  // A press that may start a run: the run starts if the screens allow it.
  virtual void OnIsPlaying() = 0;
  virtual void OnPlayerDied() = 0;
  virtual void OnPlayerReachDistance(float worldDistance, float startOffset) = 0;
  virtual void IncreaseScore(int amt) = 0;
  virtual void PlaySoundFx(AudioSource* sound) = 0;
  // The tutorial's "let go" hint follows the rope.
  virtual void SetTutorialRopeEngaged(bool engaged) = 0;

 protected:
  ~PlayerHost() = default;
};

}  // namespace qm
