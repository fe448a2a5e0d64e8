#pragma once
// Critically damped smoothing towards a target, with no speed limit; the
// result snaps to the target when it would pass it.

#include "platform/core/Math.h"

namespace qm {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime);

}  // namespace qm
