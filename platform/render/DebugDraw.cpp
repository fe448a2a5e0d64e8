/*
 * Builds debug shapes from world-space segments: Circle() and Box() pass their edges to Line(),
 * which appends to one shared list and drops lines once it is full.
 */
#include "platform/render/DebugDraw.h"

#include <cmath>

namespace qm {

void DebugDraw::Line(Vector3 a, Vector3 b, Color color, float widthPixels) {
  // A frame that is never drawn must not grow the list without end.
  if (_lines.size() >= 100000) return;
  _lines.push_back({a, b, color, widthPixels});
}

void DebugDraw::Circle(Vector3 center, float radius, Color color, int segments) {
  if (segments < 3) segments = 3;
  Vector3 prev = center + Vector3{radius, 0, 0};
  for (int i = 1; i <= segments; ++i) {
    // Four segments give 90, 180, 270 and 360 degrees, so the last point meets the start.
    float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
    Vector3 p = center + Vector3{radius * std::cos(a), radius * std::sin(a), 0};
    Line(prev, p, color);
    prev = p;
  }
}

void DebugDraw::Box(Vector3 center, Vector2 size, float angleDegrees, Color color) {
  Quaternion q = Quaternion::AngleAxis(angleDegrees, {0, 0, 1});
  Vector3 h{size.x * 0.5f, size.y * 0.5f, 0};
  Vector3 c[4] = {center + q * Vector3{-h.x, -h.y, 0}, center + q * Vector3{h.x, -h.y, 0},
                  center + q * Vector3{h.x, h.y, 0}, center + q * Vector3{-h.x, h.y, 0}};
  // The corners run around the box, and the modulo joins corner 3 to corner 0.
  for (int i = 0; i < 4; ++i) Line(c[i], c[(i + 1) % 4], color);
}

}  // namespace qm
