/*
 * Draws a render texture as a single quad over the element's rectangle, tinted like other
 * graphics.
 */
#include "platform/ui/RawImage.h"

#include "platform/core/Transform.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/UiDrawContext.h"

namespace qm {

void RawImage::DrawUi(UiDrawContext& ctx, float alpha) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Color c = color * crossTint;
  c.a *= alpha;
  // Without a texture this stays a default TextureRef, and the quad is still drawn.
  TextureRef tex;
  if (texture) tex = ctx.device().TargetTexture(*texture);
  Vector3 corners[4];
  Rect r = rt->layoutRect();
  const Matrix4x4& m = rt->transform().localToWorldMatrix();
  // The corners run bottom-left, top-left, top-right, bottom-right, and the uv array must keep
  // that order.
  corners[0] = m.MultiplyPoint3x4({r.x, r.y, 0});
  corners[1] = m.MultiplyPoint3x4({r.x, r.y + r.height, 0});
  corners[2] = m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0});
  corners[3] = m.MultiplyPoint3x4({r.x + r.width, r.y, 0});
  // uvRect has its origin at the bottom-left; textures at the top-left.
  float u0 = uvRect.x, u1 = uvRect.x + uvRect.width;
  // A uvRect with y 0.5 and height 0.5 gives 0.5 at the bottom and 0 at the top, which is the
  // upper half of the texture.
  float vb = 1 - uvRect.y, vt = 1 - (uvRect.y + uvRect.height);
  Vector2 uv[4] = {{u0, vb}, {u0, vt}, {u1, vt}, {u1, vb}};
  ctx.Quad(tex, corners, uv, c);
}

}  // namespace qm
