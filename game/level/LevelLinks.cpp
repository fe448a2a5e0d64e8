// What the level reads from other components.

#include "game/flow/GameController.h"
#include "game/level/Level.h"

namespace qm {

float Level::DistanceScale() const { return game ? game->distanceScale : 0.2f; }

float Level::MissionSeed() const { return 0.0f; }

}  // namespace qm
