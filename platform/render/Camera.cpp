/*
 * Converts points between world, viewport and screen space for a perspective view, and keeps the
 * camera registered with its scene's RenderSystem while enabled. World points pass through the
 * inverse of the object's pose and a divide by depth to reach 0..1, then scale by the target's
 * pixel size; ScreenToWorldPoint reverses those steps.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"

namespace qm {

Camera* Camera::main(const Scene& scene) {
  RenderSystem* rs = RenderSystem::Find(scene);
  if (!rs) return nullptr;
  for (Camera* c : rs->cameras())
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }
float Camera::aspect() const {
  int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Scale is fixed at one so that the object's own scaling cannot distort view distances.
  return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()).inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
  float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  // Keeps the divide finite on the camera's plane; the returned z stays unclamped. Behind the
  // camera the negative z mirrors x and y.
  float z = std::fabs(v.z) < 1e-7f ? (v.z < 0 ? -1e-7f : 1e-7f) : v.z;
  // With a 90 degree field and aspect 2, view point (2, 1, 2) gives nx = ny = 0.5, so viewport
  // (0.75, 0.75).
  float nx = v.x / (z * tanHalf * aspect());
  float ny = v.y / (z * tanHalf);
  return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 vp = WorldToViewportPoint(world);
  return {vp.x * static_cast<float>(pixelWidth()), vp.y * static_cast<float>(pixelHeight()), vp.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  // A target without width or height falls back to the view axis.
  float nx = w > 0 ? screen.x / w * 2.0f - 1.0f : 0.0f;
  float ny = h > 0 ? screen.y / h * 2.0f - 1.0f : 0.0f;
  float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  Vector3 v{nx * screen.z * tanHalf * aspect(), ny * screen.z * tanHalf, screen.z};
  const Transform& t = transform();
  return t.position() + t.rotation() * v;
}

void Camera::OnEnable() { RenderSystem::Ensure(scene()).Register(this); }

void Camera::OnDisable() {
  if (auto* rs = RenderSystem::Find(scene())) rs->Unregister(this);
}

}  // namespace qm
