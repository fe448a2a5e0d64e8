#pragma once
// A diamond spawn marker inside a block: its transform is the spawn point.

#include "platform/core/Component.h"

namespace qm {

class DiamondSpawn : public Component {};

}  // namespace qm
