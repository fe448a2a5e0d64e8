#include "app/GameIcon.h"

#include <algorithm>

#include "platform/ui/Sprite.h"

namespace qm {

std::shared_ptr<Sprite> PaintGameIcon(int size) {
  size = std::clamp(size, 16, 1024);
  auto icon = std::make_shared<Sprite>("Quillmere icon", size, size);
  // Drawn on a 128-unit grid, scaled to the size asked for.
  const float k = static_cast<float>(size) / 128.0f;
  auto at = [k](float x, float y) { return Vector2{x * k, y * k}; };
  SpritePainter p(*icon);
  p.RoundedRect(4 * k, 4 * k, 120 * k, 120 * k, 26 * k, Color{0.12f, 0.17f, 0.31f, 1});
  p.RoundedRect(4 * k, 4 * k, 120 * k, 40 * k, 26 * k, Color{0.16f, 0.55f, 0.36f, 1});  // the water
  p.Rect(4 * k, 30 * k, 120 * k, 14 * k, Color{0.16f, 0.55f, 0.36f, 1});
  p.Line(at(64, 122), at(64, 92), 4 * k, Color{0.85f, 0.7f, 0.45f, 1});  // the rope
  // The gem, as the screens draw it.
  p.Polygon({at(64, 30), at(100, 74), at(86, 94), at(42, 94), at(28, 74)}, Color{0.5f, 0.86f, 1, 1});
  p.Polygon({at(64, 30), at(80, 74), at(48, 74)}, Color{0.8f, 0.95f, 1, 1});
  p.Line(at(28, 74), at(100, 74), 2.5f * k, Color{0.65f, 0.85f, 1, 1});
  return icon;
}

}  // namespace qm
