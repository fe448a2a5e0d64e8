#pragma once
// Makes the light on its object waver: intensity, range and position drift
// towards random targets inside the unit sphere, at a random pace.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace qm {

class Light;

class LightFlicker : public Component {
 public:
  float amountIntensity = 3.0f;
  float amountRange = 0.6f;
  float amountPos = 0.3f;
  float speed = 1.0f;
  float startIntensity = 0, startRange = 0;
  Vector3 startPos;
  float randomSpeed = 0;
  Vector3 targetValue, currentValue;
  Light* light = nullptr;

  // Each flicker draws from its own sequence, so lamps never disturb the
  // course's shared random sequence.
  void Seed(uint32_t seed) { _random = RandomSequence(seed); }

  void Start() override;
  void Update() override;
  void NewTarget();

 private:
  RandomSequence _random{0x9e3779b9u};
};

}  // namespace qm
