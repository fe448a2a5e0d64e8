#include "game/level/StartBlock.h"

namespace qm {

void StartBlock::OnStarted() { SetStarted(true); }

void StartBlock::ResetStartBlock() { SetStarted(false); }

void StartBlock::SetStarted(bool on) { _started = on; }

}  // namespace qm
