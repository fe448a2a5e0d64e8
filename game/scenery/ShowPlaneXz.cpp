/*
 * Enabled instances add themselves to one static list, which live() hands out, and leave it when
 * disabled; DrawDebug turns an instance's position and scale into six lines.
 */
#include "game/scenery/ShowPlaneXz.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/render/DebugDraw.h"

namespace qm {

void ShowPlaneXz::OnEnable() {
  // The search keeps a repeated enable from listing the object twice.
  if (std::find(_live.begin(), _live.end(), this) == _live.end()) _live.push_back(this);
}

void ShowPlaneXz::OnDisable() { std::erase(_live, this); }

void ShowPlaneXz::DrawDebug() const {
  const Vector3 c = transform().position();
  const Vector3 s = transform().localScale();
  // The rectangle is centred on the position: a scale x of 4 reaches 2 to each side. Rotation
  // plays no part.
  const float hx = s.x * 0.5f, hz = s.z * 0.5f;
  const Color yellow{1, 0.92f, 0.016f, 1};
  const Vector3 a{c.x - hx, c.y, c.z - hz}, b{c.x + hx, c.y, c.z - hz}, d{c.x + hx, c.y, c.z + hz},
      e{c.x - hx, c.y, c.z + hz};
  DebugDraw::Line(a, b, yellow);
  DebugDraw::Line(b, d, yellow);
  DebugDraw::Line(d, e, yellow);
  DebugDraw::Line(e, a, yellow);
  DebugDraw::Line(a, d, yellow);
  DebugDraw::Line(b, e, yellow);
}

}  // namespace qm
