/*
 * Checks the player's visual centre against a water line each fixed step; crossing it off the rope
 * kills the player as drowned and plays the level mode's splash. splashPlayed then blocks a second
 * splash and lets later steps slow the sinking limbs until the player is no longer drowned.
 */
#include "game/player/KillByHeight.h"

#include <algorithm>

#include "game/player/PlayerController2D.h"
#include "game/player/PlayerHost.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/RagdollLimb.h"
#include "platform/render/ParticleSystem.h"

namespace qm {

void KillByHeight::Start() {
  // Read once, so moving the marker later does not move the line.
  _lowerLimitY = lowerLimit ? lowerLimit->position().y : 0.0f;
  splashPlayed = false;
}

void KillByHeight::FixedUpdate() {
  if (!player) return;
  const bool drowned =
      splashPlayed && player->IsDead() && player->lastDeathReason() == PlayerController2D::DeathReason::Drowned;
  if (drowned) {
    // Held up by the water, a limb under the line is slowed to the sinking speed.
    const float k = std::min(1.0f, waterDrag * scene().time().fixedDeltaTime());
    for (RagdollLimb* limb : player->ragdollBodies) {
      if (!limb || limb->isKinematic() || !(limb->transform().position().y < _lowerLimitY)) continue;
      limb->SetUseGravity(false);
      _sinking = true;
      const Vector3 v = limb->velocity();
      // Closes the fraction k of the gap to the sinking velocity. With k 0.1 and a sink speed of
      // 1, a fall of -10 becomes -9.1; the cap at 1 prevents overshoot.
      limb->SetVelocity(v + (Vector3{0, -sinkSpeed, 0} - v) * k);
    }
    return;
  }
  // Gives gravity back once after a drowning ends, to limbs that never sank as well.
  if (_sinking) {
    _sinking = false;
    for (RagdollLimb* limb : player->ragdollBodies)
      if (limb) limb->SetUseGravity(true);
  }
  Vector3 c = player->VisualCentre();
  if (!(c.y < _lowerLimitY) || player->IsOnRope() || splashPlayed) return;
  player->KillPlayer(PlayerController2D::DeathReason::Drowned);
  ParticleSystem* fx = splash;
  switch (game ? game->LevelMode() : LevelMode::MainMode) {
    case LevelMode::HardMission: fx = splashMissionHard; break;
    case LevelMode::MediumMission: fx = splashMissionMedium; break;
    case LevelMode::EasyMission: fx = splashMissionEasy; break;
    default: break;
  }
  // Only x and z follow the body; the effect keeps its own height.
  if (fx) fx->transform().SetPosition({c.x, fx->transform().position().y, c.z});
  splashPlayed = true;
  if (fx) fx->Play(true);
  if (game) game->PlaySoundFx(splashSound);
  PlayerController2D::TraceEffect("splash");
}

}  // namespace qm
