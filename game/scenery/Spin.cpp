/*
 * Turns the object by rate times elapsed time, leaving the transform untouched when both rates are
 * 0.
 */
#include "game/scenery/Spin.h"

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace qm {

void Spin::Update() {
  if (ySpinRate == 0 && zSpinRate == 0) return;
  const float dt = scene().time().deltaTime();
  transform().Rotate({0, ySpinRate * dt, zSpinRate * dt});
}

}  // namespace qm
