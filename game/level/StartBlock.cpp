/*
 * Keeps the started flag and the animator's bool in step through one setter; without an animator
 * only the flag changes.
 */
#include "game/level/StartBlock.h"

#include "platform/anim/AnimationController.h"

namespace qm {

namespace {
const int kStarted = AnimationController::StringToHash("Started");
}

void StartBlock::OnStarted() { SetStarted(true); }

void StartBlock::ResetStartBlock() { SetStarted(false); }

void StartBlock::SetStarted(bool on) {
  _started = on;
  if (startAnim) startAnim->SetBool(kStarted, on);
}

}  // namespace qm
