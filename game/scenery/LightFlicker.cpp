/*
 * Start records the light's own settings and the resting place; Update then eases one vector
 * towards random targets and writes its components as offsets from those, so the waver does not
 * build up.
 */
#include "game/scenery/LightFlicker.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"

namespace qm {

void LightFlicker::Start() {
  light = GetComponent<Light>();
  if (light) {
    startIntensity = light->intensity;
    startRange = light->range;
  }
  startPos = transform().position();
  NewTarget();
}

void LightFlicker::NewTarget() {
  // A uniform point in the unit ball, by rejection.
  Vector3 p;
  do {
    p = {_random.Next01() * 2 - 1, _random.Next01() * 2 - 1, _random.Next01() * 2 - 1};
  } while (p.sqrMagnitude() > 1.0f);
  targetValue = p;
  randomSpeed = (10.0f + 30.0f * _random.Next01()) * speed;
}

void LightFlicker::Update() {
  // Easing slows near the target without quite arriving, so within 0.1 counts as there.
  if ((currentValue - targetValue).magnitude() < 0.1f) NewTarget();
  // The cap stops a slow frame from overshooting: 0.05 s at pace 40 would give 2.
  currentValue = Vector3::Lerp(currentValue, targetValue, std::min(1.0f, scene().time().deltaTime() * randomSpeed));
  if (light) {
    light->intensity = startIntensity + amountIntensity * currentValue.x;
    light->range = startRange + amountRange * currentValue.y;
  }
  transform().SetPosition(startPos + currentValue * amountPos);
}

}  // namespace qm
