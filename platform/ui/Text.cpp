/*
 * Draws a label by rasterising its text at screen resolution and placing the result as one
 * textured quad. DrawSize picks the pixel size and wrap width for both preferredSize and DrawUi,
 * so measuring and drawing agree. Both methods share the raster and the remembered shrink result,
 * which is why measuring is not const.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawContext.h"

namespace qm {

namespace {
// The scale of the topmost canvas: the one the label is drawn on.
float CanvasScaleOf(const Component& c) {
  // The walk goes on to the root and overwrites top each time, so the outermost canvas wins.
  // Without a canvas the scale is 1.
  const Canvas* top = nullptr;
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (const Canvas* k = t->gameObject().GetComponent<Canvas>()) top = k;
  return top ? top->scaleFactor() : 1.0f;
}
}  // namespace

// Results come back in pixels through pixel and wrap, with a wrap of 0 when lines are not to be
// broken. Size 48 in a 200-unit rectangle at scale 1.5 gives 72 and 300.
void Text::DrawSize(float scale, float rectWidth, int& pixel, int& wrap) {
  pixel = static_cast<int>(std::lround(fontSize * scale));
  wrap = horizontalOverflow == Overflow::Wrap ? static_cast<int>(rectWidth * scale) : 0;
  // A stretched rectangle can come out narrower than zero when its size delta is negative.
  if (wrap < 0) wrap = 0;
  if (!shrinkToFit) return;
  wrap = 0;
  const int width = static_cast<int>(rectWidth * scale);
  const bool bold = fontStyle == FontStyle::Bold;
  // Measured again only when the text, its size or its room changed.
  if (pixel != _fitBase || width != _fitWidth || bold != _fitBold || text != _fitText) {
    _fitBase = pixel;
    _fitWidth = width;
    _fitBold = bold;
    _fitText = text;
    _fitPixel = pixel;
    const int w = TextRaster::Measure(text, pixel, bold);
    // A rectangle without width leaves the size as it is instead of shrinking the text to nothing.
    if (w > width && width > 0) {
      // A first guess by proportion: 72 pixels measuring 400 in a room of 300 gives 54. The
      // product is taken in 64 bits so that it cannot overflow.
      _fitPixel = std::max(1, static_cast<int>(static_cast<int64_t>(pixel) * width / w));
      // Glyph widths do not scale exactly with the size: step down until it fits.
      while (_fitPixel > 1 && TextRaster::Measure(text, _fitPixel, bold) > width) --_fitPixel;
    }
  }
  pixel = _fitPixel;
}

Vector2 Text::preferredSize() {
  float scale = CanvasScaleOf(*this);
  RectTransform* rt = rectTransform();
  int pixel = 0, wrap = 0;
  // Uses rect(), which brings the layout up to date, because a caller may ask before the next
  // layout pass. DrawUi reads the stored rectangle instead.
  DrawSize(scale, rt ? rt->rect().width : 0.0f, pixel, wrap);
  _raster.Update(text, pixel, fontStyle == FontStyle::Bold, wrap, alignment);
  return {static_cast<float>(_raster.width()) / scale, static_cast<float>(_raster.height()) / scale};
}

bool Text::HitTest(Vector2 screenPoint) const { return Graphic::HitTest(screenPoint); }

void Text::DrawUi(UiDrawContext& ctx, float alpha) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Color c = color * crossTint;
  c.a *= alpha;
  // Leaving here spares an invisible label the rebuild and upload.
  if (c.a <= 0) return;
  float scale = ctx.canvasScale > 0 ? ctx.canvasScale : 1.0f;
  Rect r = rt->layoutRect();
  int pixel = 0, wrap = 0;
  DrawSize(scale, r.width, pixel, wrap);
  _raster.Update(text, pixel, fontStyle == FontStyle::Bold, wrap, alignment);
  if (_raster.width() == 0 || _raster.height() == 0) return;
  TextureRef tex = ctx.device().Upload(_raster.textureId(), _raster.version(), _raster.width(), _raster.height(),
                                       _raster.pixels().data());
  if (!tex) return;
  // The block in canvas units, placed in the rectangle by the alignment.
  float w = static_cast<float>(_raster.width()) / scale, h = static_cast<float>(_raster.height()) / scale;
  int a = static_cast<int>(alignment);
  // Reads the alignment as a 3 by 3 grid, left to right and top row first, so the enumerators must
  // keep that order. Value 4 is column 1, row 1, and gives 0.5 and 0.5, the middle.
  float fx = static_cast<float>(a % 3) * 0.5f, fy = 1.0f - static_cast<float>(a / 3) * 0.5f;
  float x0 = r.x + (r.width - w) * fx, y0 = r.y + (r.height - h) * fy;
  // Whole pixels keep glyphs sharp.
  const Matrix4x4& m = rt->transform().localToWorldMatrix();
  Vector3 bl = m.MultiplyPoint3x4({x0, y0, 0});
  // One shift for all four corners moves the block without stretching it: a corner at 10.3 moves
  // everything by -0.3.
  Vector3 shift{std::round(bl.x) - bl.x, std::round(bl.y) - bl.y, 0};
  Vector3 corners[4] = {m.MultiplyPoint3x4({x0, y0, 0}) + shift, m.MultiplyPoint3x4({x0, y0 + h, 0}) + shift,
                        m.MultiplyPoint3x4({x0 + w, y0 + h, 0}) + shift, m.MultiplyPoint3x4({x0 + w, y0, 0}) + shift};
  // The corners start at the bottom-left, but v runs down from the top of the texture, so the
  // first corner has v = 1.
  const Vector2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  ctx.Quad(tex, corners, uv, c);
  // Rotation can make any corner the outermost one, so all four are compared.
  float lx = corners[0].x, ly = corners[0].y, hx = lx, hy = ly;
  for (const Vector3& k : corners) {
    lx = std::min(lx, k.x), ly = std::min(ly, k.y);
    hx = std::max(hx, k.x), hy = std::max(hy, k.y);
  }
  drawnRect = {lx, ly, hx - lx, hy - ly};
}

}  // namespace qm
