/*
 * Hashes the parameter name once and sets it at each enable, if there is a controller.
 */
#include "game/scenery/PulsingButton.h"

#include "platform/anim/AnimationController.h"

namespace qm {

const int PulsingButton::kPulsing = AnimationController::StringToHash("Pulsing");

void PulsingButton::OnEnable() {
  if (anim) anim->SetBool(kPulsing, true);
}

}  // namespace qm
