/*
 * Passes enable and disable on to the level, if one is set.
 */
#include "game/level/BgBlock.h"

#include "game/level/Level.h"

namespace qm {

void BgBlock::OnEnable() {
  if (level) level->OnBgBlockEnable(*this);
}

void BgBlock::OnDisable() {
  if (level) level->OnBgBlockDisable(*this);
}

}  // namespace qm
