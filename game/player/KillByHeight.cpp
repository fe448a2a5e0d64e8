#include "game/player/KillByHeight.h"

#include "game/player/PlayerController2D.h"
#include "game/player/PlayerHost.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

namespace qm {

void KillByHeight::Start() {
  _lowerLimitY = lowerLimit ? lowerLimit->position().y : 0.0f;
  splashPlayed = false;
}

void KillByHeight::FixedUpdate() {
  if (!player) return;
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
  if (fx) fx->transform().SetPosition({c.x, fx->transform().position().y, c.z});
  splashPlayed = true;
  if (fx) fx->Play(true);
  if (game) game->PlaySoundFx(splashSound);
  PlayerController2D::TraceEffect("splash");
}

}  // namespace qm
