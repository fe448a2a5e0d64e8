// What the level reads from other components: the game controller's scale
// and the settings store's mission seed. Until those components exist in
// the build these are their defaults.

#include "game/level/Level.h"

namespace qm {

float Level::DistanceScale() const { return 0.2f; }

float Level::MissionSeed() const { return 0.0f; }

}  // namespace qm
