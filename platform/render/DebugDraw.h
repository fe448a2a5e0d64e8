#pragma once
// Lines in world space for one frame, drawn over the scene by every camera
// that targets the screen (debug overlays such as colliders and ray casts).

#include <vector>

#include "platform/core/Math.h"

namespace qm {

class DebugDraw {
 public:
  struct LineItem {
    Vector3 a, b;
    Color color;
    float width;  // pixels
  };

  // Drawn in the next rendered frame, then forgotten.
  static void Line(Vector3 a, Vector3 b, Color color = Color::white(), float widthPixels = 2.0f);
  static void Circle(Vector3 center, float radius, Color color = Color::white(), int segments = 24);
  static void Box(Vector3 center, Vector2 size, float angleDegrees, Color color = Color::white());

  static const std::vector<LineItem>& lines() { return _lines; }
  // Called by the renderer at the end of each frame.
  static void Clear() { _lines.clear(); }

 private:
  static inline std::vector<LineItem> _lines;
};

}  // namespace qm
