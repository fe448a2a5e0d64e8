/*
 * Places the figure first, then shows, aims and scales the rope from that same point.
 */
#include "game/flow/PathFigure.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace qm {

void PlaceOnPath(Transform& figure, Transform* rope, const RunPath::Point& p, float z) {
  figure.SetPositionAndRotation({p.x, p.y, z}, Quaternion::Euler(0, 0, p.angle));
  if (!rope) return;
  const bool out = p.rope && p.stretch > 0.0f;
  rope->gameObject().SetActive(out);
  if (!out) return;
  const Vector3 from{p.x, p.y, z};
  // Stretch is capped at 1: at 0.5, a hook 4 units away gives a rope 2 long.
  const Vector3 d = (Vector3{p.hookX, p.hookY, z} - from) * std::min(1.0f, p.stretch);
  // A near-zero vector has no direction to look along.
  if (d.sqrMagnitude() < 1e-8f) return;
  rope->SetPositionAndRotation(from, Quaternion::LookRotation(d, Vector3::up()));
  rope->SetLocalScale({1, 1, d.magnitude()});
}

}  // namespace qm
