/*
 * Draws a text picture as a flat quad in the scene. `Raster()` brings the picture up to date,
 * `size()` scales its pixels to world units, and `localBounds()` places the block around the
 * pivot; `Draw()` and `bounds()` then move those corners into the world. The text fields are
 * public and may change unannounced, so each of these goes through `Raster()`, which is cheap when
 * nothing differs.
 */
#include "platform/render/WorldText.h"

#include "platform/core/Transform.h"
#include "platform/render/RenderQueue.h"

namespace qm {

namespace {
// Pixels per line the picture is made at; the quad scales it to fontSize.
constexpr int RasterSize = 96;

// Column gives x and row gives y, with y pointing up: `UpperLeft` (0) yields (0, 1) and
// `MiddleRight` (5) yields (1, 0.5).
Vector2 PivotOf(TextAlignment a) {
  int i = static_cast<int>(a);
  return {(i % 3) * 0.5f, 1.0f - (i / 3) * 0.5f};
}
}  // namespace

const TextRaster& WorldText::Raster() const {
  _raster.Update(text, RasterSize, bold, 0, alignment);
  return _raster;
}

Vector2 WorldText::size() const {
  const TextRaster& r = Raster();
  // With `fontSize` 1, a picture 192 pixels wide becomes 2 units wide; changing `fontSize` needs
  // no new picture.
  float k = fontSize / static_cast<float>(RasterSize);
  return {static_cast<float>(r.width()) * k, static_cast<float>(r.height()) * k};
}

Bounds WorldText::localBounds() const {
  Vector2 s = size();
  Vector2 p = PivotOf(alignment);
  // The pivot lands on the local origin: a 2 by 1 block spans (-1, -0.5) to (1, 0.5) when centred.
  Vector3 mn{-p.x * s.x, -p.y * s.y, 0};
  return Bounds::FromMinMax(mn, mn + Vector3{s.x, s.y, 0});
}

Bounds WorldText::bounds() const {
  Bounds lb = localBounds();
  const Matrix4x4& m = transform().localToWorldMatrix();
  Vector3 a = lb.min(), b = lb.max();
  Vector3 c[4] = {{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}};
  // Starts at a real corner so that the world origin is not drawn into the box.
  Bounds out(m.MultiplyPoint3x4(c[0]), {});
  for (auto& p : c) out.Encapsulate(m.MultiplyPoint3x4(p));
  return out;
}

void WorldText::Draw(RenderQueue& queue) const {
  const TextRaster& r = Raster();
  if (r.width() == 0 || r.height() == 0) return;
  TextureRef tex = queue.UseTexture(r.textureId(), r.version(), r.width(), r.height(), r.pixels().data());
  if (!tex) return;
  Bounds lb = localBounds();
  Vector3 a = lb.min(), b = lb.max();
  const Matrix4x4& m = transform().localToWorldMatrix();
  Vector3 corners[4] = {m.MultiplyPoint3x4({a.x, a.y, 0}), m.MultiplyPoint3x4({b.x, a.y, 0}),
                        m.MultiplyPoint3x4({b.x, b.y, 0}), m.MultiplyPoint3x4({a.x, b.y, 0})};
  // Corners start at the bottom left while the picture's rows start at the top, so v is 1 along
  // the bottom edge.
  const Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  Color c = color;
  if (const Material* mat = sharedMaterial()) c = c * mat->color;
  queue.AddQuad(tex, corners, uv, c, sortingOrder);
}

}  // namespace qm
