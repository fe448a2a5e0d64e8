// What the level reads from other components: the game controller's scale
// and the settings store's mission seed.

#include "game/level/Level.h"
#include "game/progress/SavedSettings.h"

namespace qm {

// The game controller's own file is not in the build yet; its default scale
// stands in until it is.
float Level::DistanceScale() const { return 0.2f; }

float Level::MissionSeed() const { return settings ? settings->MissionSeed() : 0.0f; }

}  // namespace qm
