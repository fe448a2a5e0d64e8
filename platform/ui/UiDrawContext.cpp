/*
 * Collects triangles that share a texture and passes them to the device in batches, turning y over
 * on the way. A new texture, a plain rectangle or a change of clip sends the pending batch first,
 * so things appear in the order they were asked for. A pass starts with Begin and needs a last
 * Flush, or its final batch is not drawn.
 */
#include "platform/ui/UiDrawContext.h"

#include <algorithm>
#include <cmath>

namespace qm {

void UiDrawContext::Use(TextureRef tex) {
  if (tex.id != _tex.id) {
    // The waiting vertices belong to the old texture, so they go out before it is replaced.
    Flush();
    _tex = tex;
  }
}

void UiDrawContext::Flush() {
  if (!_verts.empty())
    _device->DrawTriangles(_tex, _verts.data(), static_cast<int>(_verts.size()), _idx.data(),
                           static_cast<int>(_idx.size()));
  _verts.clear();
  _idx.clear();
}

void UiDrawContext::Quad(TextureRef tex, const Vector3 corners[4], const Vector2 uv[4], Color c) {
  if (c.a <= 0.0f) return;
  Use(tex);
  float h = static_cast<float>(screenHeight());
  int base = static_cast<int>(_verts.size());
  for (int i = 0; i < 4; ++i)
    _verts.push_back({corners[i].x, h - corners[i].y, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a),
                      uv[i].x, uv[i].y});
  // Two triangles sharing the diagonal from corner 0 to corner 2. The second quad of a batch has
  // base 4 and adds 4, 5, 6 and 4, 6, 7.
  _idx.insert(_idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiDrawContext::FillRect(float x, float y, float w, float h, Color c) {
  if (c.a <= 0.0f || w <= 0 || h <= 0) return;
  Flush();  // keeps the order of what is drawn
  // On a target 1080 high, y = 100 and h = 50 give a top of 930.
  const float top = static_cast<float>(screenHeight()) - (y + h);
  // Edges are rounded rather than the size, so rectangles that touch leave no gap: one ending at
  // 15.6 and one starting there both use 16.
  const int x0 = static_cast<int>(std::lround(x)), y0 = static_cast<int>(std::lround(top));
  const int x1 = static_cast<int>(std::lround(x + w)), y1 = static_cast<int>(std::lround(top + h));
  _device->FillRect({x0, y0, x1 - x0, y1 - y0}, c);
}

void UiDrawContext::Triangles(TextureRef tex, const Vector2* points, const Vector2* uvs, int count, const int* indices,
                              int indexCount, Color c) {
  if (c.a <= 0.0f || count <= 0) return;
  Use(tex);
  float h = static_cast<float>(screenHeight());
  int base = static_cast<int>(_verts.size());
  for (int i = 0; i < count; ++i) {
    Vector2 uv = uvs ? uvs[i] : Vector2{};
    _verts.push_back(
        {points[i].x, h - points[i].y, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a), uv.x, uv.y});
  }
  for (int i = 0; i < indexCount; ++i) _idx.push_back(base + indices[i]);
}

void UiDrawContext::PushClip(float x, float y, float w, float hgt) {
  // What is batched so far must be drawn under the clip it was added with.
  Flush();
  float sh = static_cast<float>(screenHeight());
  PixelRect r{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(sh - (y + hgt))),
              static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(hgt))};
  if (!_clips.empty()) {
    const PixelRect& o = _clips.back();
    int x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
    int x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
    // Rectangles that do not overlap give an empty clip, not a negative size.
    r = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  _clips.push_back(r);
  // The address is taken after the push, which may have moved the vector's storage.
  _device->SetClip(&_clips.back());
}

void UiDrawContext::PopClip() {
  Flush();
  if (!_clips.empty()) _clips.pop_back();
  _device->SetClip(_clips.empty() ? nullptr : &_clips.back());
}

}  // namespace qm
