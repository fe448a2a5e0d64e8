#pragma once
// The water line: the first fixed step the player's visible body is below it
// and off the rope, the player drowns and the level's splash plays. On the
// step, not the frame, so that a run ends where its replay ends.
//
// A drowned body sinks: below the line the water slows each limb towards a
// slow fall, so the figure goes under in sight instead of dropping through.

#include "platform/core/Component.h"

namespace qm {

class PlayerController2D;
class PlayerHost;
class AudioSource;
class ParticleSystem;

class KillByHeight : public Component {
 public:
  Transform* lowerLimit = nullptr;
  PlayerController2D* player = nullptr;
  AudioSource* splashSound = nullptr;
  bool splashPlayed = false;
  ParticleSystem* splash = nullptr;
  ParticleSystem* splashMissionEasy = nullptr;
  ParticleSystem* splashMissionMedium = nullptr;
  ParticleSystem* splashMissionHard = nullptr;
  PlayerHost* game = nullptr;
  float sinkSpeed = 0.8f;  // units a second, the fall the water slows a limb to
  float waterDrag = 6.0f;  // how fast it does, a second

  float lowerLimitY() const { return _lowerLimitY; }
  void Start() override;
  void FixedUpdate() override;

 private:
  float _lowerLimitY = 0;
  bool _sinking = false;  // limbs were held up by the water: gravity comes back with the next run
};

}  // namespace qm
