#include "game/player/Rope.h"

#include <cmath>

#include "game/ExecutionOrder.h"
#include "game/player/Util.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace qm {

namespace {

// Unsigned angle in degrees between two 2D vectors; 0 when either is zero.
float UnsignedAngle(Vector2 a, Vector2 b) {
  const float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  const float c = Mathf::Clamp(Vector2::Dot(a, b) / denom, -1.0f, 1.0f);
  return std::acos(c) * Mathf::Rad2Deg;
}

}  // namespace

int Rope::executionOrder() const { return ExecutionOrder::Rope; }

void Rope::LinkPointsVisually(Vector3 start, Vector3 end, float amount) {
  // Aim the forward axis at the hook. With both ends on one point there is no
  // direction: keep the last aim rather than snapping to an arbitrary one.
  const Vector3 dir = end - start;
  if (dir.sqrMagnitude() > 1e-10f)
    transform().SetPositionAndRotation(start, Quaternion::LookRotation(dir, Vector3::up()));
  else
    transform().SetPosition(start);

  amount = Mathf::Clamp01(amount);

  angle = LeanOf(start, end);

  // On the 0-to-100 blend scale the stretch stays within 0..1; the rope mesh's
  // stretch shape is authored for that range.
  _stretchWeight = (amount >= 1.0f && angle > 0.0f) ? Util::RemapClamped(angle, 0.0f, 45.0f, 0.0f, 1.0f) : 0.0f;
  const float dist = Vector3::Distance(start, end);
  _coilWeight = Mathf::Clamp01(1.0f - amount) * 100.0f;
  if (meshRenderer) {
    if (coiledMesh && straightMesh) {
      const std::shared_ptr<Mesh>& shape = _coilWeight > 0.0f ? coiledMesh : straightMesh;
      if (meshRenderer->sharedMesh() != shape) meshRenderer->SetSharedMesh(shape);
    }
    meshRenderer->SetBlendShapeWeight(StretchShapeKey, _stretchWeight);
    meshRenderer->SetBlendShapeWeight(CoilShapeKey, _coilWeight);
  }

  // While the rope is shorter than the hook (the first frames of a throw) the
  // length goes negative and mirrors the mesh behind the pack.
  transform().SetLocalScale({1.0f, 1.0f, amount * dist - hookSize});
  _grapplePos = start + dir * amount;
}

float Rope::LeanOf(Vector3 start, Vector3 end) {
  const Vector2 n = Vector2(start.x - end.x, start.y - end.y).normalized();
  return 90.0f - UnsignedAngle(n, Vector2(-1.0f, 0.0f));
}

void Rope::Show(bool s) {
  if (meshRenderer) meshRenderer->SetEnabled(s);
}

void Rope::SetColor(Color c) {
  if (meshRenderer) meshRenderer->material().SetColor(ColorProperty, c);
}

}  // namespace qm
