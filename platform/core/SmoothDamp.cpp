/*
 * Moves a value one time step along a damped spring; the caller keeps v between calls, since it
 * carries the motion on.
 */
#include "platform/core/SmoothDamp.h"

namespace qm {

namespace {
// Approximates exp(-omega * dt) without calling exp: x = 1 gives 1 / 2.715, about 0.368.
float Factor(float omega, float dt) {
  float x = omega * dt;
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
}  // namespace

float SmoothDamp(float c, float g, float& v, float smoothTime, float dt) {
  // Keeps omega finite when smoothTime is zero or negative.
  float T = std::max(0.0001f, smoothTime);
  float omega = 2.0f / T;
  float k = Factor(omega, dt);
  float d = c - g;
  float t = (v + omega * d) * dt;
  v = (v - omega * t) * k;
  float result = g + (d + t) * k;
  // From 0 towards 10, a result of 10.2 makes both sides true and snaps to 10.
  if ((g - c > 0.0f) == (result > g)) {
    result = g;
    v = 0.0f;
  }
  return result;
}

Vector3 SmoothDamp(Vector3 c, Vector3 g, Vector3& v, float smoothTime, float dt) {
  float T = std::max(0.0001f, smoothTime);
  float omega = 2.0f / T;
  float k = Factor(omega, dt);
  Vector3 d = c - g;
  Vector3 t = (v + d * omega) * dt;
  v = (v - t * omega) * k;
  Vector3 result = g + (d + t) * k;
  if (Vector3::Dot(g - c, result - g) > 0.0f) {
    result = g;
    v = Vector3{};
  }
  return result;
}

}  // namespace qm
