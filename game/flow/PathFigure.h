#pragma once
// Puts a figure and its rope where a run's path says, for the ghost and for
// WATCH: the figure at the point's place and turn (at depth `z`), the rope
// from it towards the hook as far as it has uncoiled, hidden while it is in.

#include "game/records/RunRecord.h"

namespace qm {

class Transform;

void PlaceOnPath(Transform& figure, Transform* rope, const RunPath::Point& p, float z);

}  // namespace qm
