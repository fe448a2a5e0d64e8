// What the level reads from other components: the game controller's scale
// and the settings store's mission seed.

#include "game/level/Level.h"
#include "game/level/LevelHost.h"
#include "game/progress/SavedSettings.h"

namespace qm {

float Level::DistanceScale() const { return game ? game->DistanceScale() : kDefaultDistanceScale; }

float Level::MissionSeed() const { return settings ? settings->MissionSeed() : 0.0f; }

}  // namespace qm
