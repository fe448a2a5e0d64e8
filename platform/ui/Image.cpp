/*
 * Draws a sprite or a plain rectangle by turning the laid-out rectangle into quads or a triangle
 * fan for the draw context. DrawUi settles the rectangle, colour and texture first, leaves early
 * when nothing would show, then takes one path: nine-slice, whole quad, straight partial fill or
 * radial fan. Points stay in the element's local space until the last moment, when the object's
 * world matrix places them on the screen.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawContext.h"

namespace qm {

namespace {

// Boundary point of a rectangle (half sizes hw, hh, centred) along an angle.
Vector2 RayToRect(float angle, float hw, float hh) {
  // The ray leaves through whichever side it meets first, hence the smaller of the two distances.
  // A ray parallel to a pair of sides never meets them, so that distance becomes huge instead of a
  // division by zero.
  float c = std::cos(angle), s = std::sin(angle);
  float tx = std::fabs(c) > 1e-6f ? hw / std::fabs(c) : 1e30f;
  float ty = std::fabs(s) > 1e-6f ? hh / std::fabs(s) : 1e30f;
  float t = std::min(tx, ty);
  return {c * t, s * t};
}

}  // namespace

void Image::DrawUi(UiDrawContext& ctx, float alpha) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->layoutRect();
  if (r.width <= 0 || r.height <= 0) return;
  Color c = color * crossTint;
  c.a *= alpha;
  if (c.a <= 0) return;
  TextureRef tex;
  if (sprite)
    tex = ctx.device().Upload(sprite->textureId(), sprite->version(), sprite->width(), sprite->height(),
                              sprite->pixels().data());
  const Matrix4x4& m = rt->transform().localToWorldMatrix();

  // Fits the picture inside the rectangle, centred. A 200x100 sprite in a 300x100 rectangle has 2
  // against 3, so the width becomes 200 and x moves by 50.
  if (preserveAspect && sprite && type != Type::Sliced) {
    float sa = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
    float ra = r.width / r.height;
    if (ra > sa) {
      float w = r.height * sa;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      float h = r.width / sa;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }

  auto quad = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, bool plain = false) {
    // v runs from the top of the texture.
    Vector3 k[4] = {m.MultiplyPoint3x4({x0, y0, 0}), m.MultiplyPoint3x4({x0, y1, 0}), m.MultiplyPoint3x4({x1, y1, 0}),
                    m.MultiplyPoint3x4({x1, y0, 0})};
    // A plain white part, upright on the screen: a filled rectangle. Beside
    // the textured borders of a sliced image it reaches a pixel under them,
    // so that no seam shows; only an opaque colour may overlap like that.
    const bool besideBorders = plain && type == Type::Sliced;
    if (plain && (!besideBorders || c.a >= 1.0f) && k[0].x == k[1].x && k[2].x == k[3].x && k[0].y == k[3].y &&
        k[1].y == k[2].y) {
      const float grow = besideBorders ? 1.0f : 0.0f;
      ctx.FillRect(std::min(k[0].x, k[2].x) - grow, std::min(k[0].y, k[1].y) - grow,
                   std::fabs(k[2].x - k[0].x) + 2 * grow, std::fabs(k[1].y - k[0].y) + 2 * grow, c);
      return;
    }
    Vector2 uv[4] = {{u0, 1 - v0}, {u0, 1 - v1}, {u1, 1 - v1}, {u1, 1 - v0}};
    ctx.Quad(tex, k, uv, c);
  };

  if (type == Type::Sliced && sprite && sprite->hasBorder()) {
    float sw = static_cast<float>(sprite->width()), sh = static_cast<float>(sprite->height());
    float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 1.0f;
    float bl = sprite->borderLeft / ppu, br = sprite->borderRight / ppu;
    float bb = sprite->borderBottom / ppu, bt = sprite->borderTop / ppu;
    // Too small for its borders: shrink them together.
    float kx = bl + br > r.width ? r.width / (bl + br) : 1.0f;
    // The two axes shrink independently. Borders of 30 and 30 in a width of 40 get a factor of
    // 2/3, so each takes 20 and the middle column has no width left.
    float ky = bb + bt > r.height ? r.height / (bb + bt) : 1.0f;
    float xs[4] = {r.x, r.x + bl * kx, r.x + r.width - br * kx, r.x + r.width};
    float ys[4] = {r.y, r.y + bb * ky, r.y + r.height - bt * ky, r.y + r.height};
    // Texture cuts use the sprite's own pixels, without the unit scale or the shrinking, so a
    // shrunken border still shows its whole strip of texture.
    float us[4] = {0, sprite->borderLeft / sw, 1 - sprite->borderRight / sw, 1};
    float vs[4] = {0, sprite->borderBottom / sh, 1 - sprite->borderTop / sh, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
          quad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1],
               i == 1 && j == 1 && sprite->plainCentre);
    return;
  }

  float fill = Mathf::Clamp01(fillAmount);
  // A sliced image whose sprite is missing or has no border also ends here, as one stretched quad.
  // The fill amount counts for the Filled type alone.
  if (type != Type::Filled || fill >= 1.0f) {
    quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, sprite && sprite->plainCentre && !sprite->hasBorder());
    return;
  }
  if (fill <= 0.0f) return;
  if (fillMethod == FillMethod::Horizontal) {
    // Rectangle and texture are cut by the same share, so the picture is uncovered rather than
    // squeezed. At 0.25 of a width of 200 from the right, x covers the last 50 and u runs from
    // 0.75 to 1.
    float w = r.width * fill;
    if (fillOrigin == 1)
      quad(r.x + r.width - w, r.y, r.x + r.width, r.y + r.height, 1 - fill, 0, 1, 1);
    else
      quad(r.x, r.y, r.x + w, r.y + r.height, 0, 0, fill, 1);
    return;
  }
  if (fillMethod == FillMethod::Vertical) {
    float h = r.height * fill;
    if (fillOrigin == 1)
      quad(r.x, r.y + r.height - h, r.x + r.width, r.y + r.height, 0, 1 - fill, 1, 1);
    else
      quad(r.x, r.y, r.x + r.width, r.y + h, 0, 0, 1, fill);
    return;
  }
  DrawRadialFill(ctx, r, m, tex, c, fill);
}

// A radial fill: a fan from the centre, sweeping from the origin side.
void Image::DrawRadialFill(UiDrawContext& ctx, const Rect& r, const Matrix4x4& m, TextureRef tex, Color c,
                           float fill) const {
  // Start angles follow the origin order bottom, right, top, left, with y pointing up, so
  // clockwise is a negative sweep. A clockwise quarter from the top runs from 90 degrees down to
  // 0.
  const float starts[4] = {-Mathf::PI * 0.5f, 0.0f, Mathf::PI * 0.5f, Mathf::PI};
  float a0 = starts[std::clamp(fillOrigin, 0, 3)];
  float sweep = fill * 2.0f * Mathf::PI * (fillClockwise ? -1.0f : 1.0f);
  float hw = r.width * 0.5f, hh = r.height * 0.5f;
  Vector2 ctr{r.x + hw, r.y + hh};
  // Angles: regular steps plus the corners, so the edge stays straight.
  float angles[80];
  // The fill is strictly between 0 and 1 here, so the sweep is never zero and stays under a full
  // turn. Each corner thus fits in at most once: 65 steps and 4 corners make 69 angles, within the
  // 80 reserved.
  int n = 0;
  const int steps = 64;
  float corner[4] = {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)};
  for (int i = 0; i <= steps; ++i) angles[n++] = a0 + sweep * static_cast<float>(i) / steps;
  for (float ca : corner) {
    for (int turn = -2; turn <= 2; ++turn) {
      float a = ca + static_cast<float>(turn) * 2.0f * Mathf::PI;
      float t = (a - a0) / sweep;
      if (t > 0 && t < 1 && n < 80) angles[n++] = a;
    }
  }
  // Sorting by progress along the sweep, not by the angle itself, gives the right order for both
  // directions.
  std::sort(angles, angles + n, [&](float x, float y) { return (x - a0) / sweep < (y - a0) / sweep; });
  Vector2 pts[81];
  Vector2 uvs[81];
  int idx[240];
  auto place = [&](Vector2 local, int i) {
    Vector3 w = m.MultiplyPoint3x4({local.x, local.y, 0});
    pts[i] = {w.x, w.y};
    uvs[i] = {(local.x - r.x) / r.width, 1 - (local.y - r.y) / r.height};
  };
  place(ctr, 0);
  for (int i = 0; i < n; ++i) place(ctr + RayToRect(angles[i], hw, hh), i + 1);
  int k = 0;
  // Neighbouring edge points form a triangle with the centre, which is point 0. The last point is
  // not joined to the first, since the fan is open.
  for (int i = 1; i < n; ++i) {
    idx[k++] = 0;
    idx[k++] = i;
    idx[k++] = i + 1;
  }
  ctx.Triangles(tex, pts, uvs, n + 1, idx, k, c);
}

}  // namespace qm
