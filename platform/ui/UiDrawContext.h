#pragma once
// What a UI element draws with: screen pixels with the origin at the
// bottom-left, converted to the backend's top-left pixels here.

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderDevice.h"

namespace qm {

class UiDrawContext {
 public:
  UiDrawContext() = default;
  explicit UiDrawContext(RenderDevice& d) : _device(&d) {}
  // Starts a pass on a device (keeps the buffers, so passes do not allocate).
  void Begin(RenderDevice& d) {
    _device = &d;
    _tex = {};
    _verts.clear();
    _idx.clear();
    _clips.clear();
  }

  RenderDevice& device() { return *_device; }
  // Canvas units to screen pixels of the canvas being drawn.
  float canvasScale = 1.0f;
  int screenHeight() const { return _device->targetHeight(); }

  // A quad from four screen corners (bottom-left, top-left, top-right,
  // bottom-right) with matching uvs (uv origin top-left, as textures are).
  void Quad(TextureRef tex, const Vector3 corners[4], const Vector2 uv[4], Color c);
  // A plain rectangle, screen pixels with the origin bottom-left.
  void FillRect(float x, float y, float w, float h, Color c);
  // A triangle fan or list in screen pixels.
  void Triangles(TextureRef tex, const Vector2* points, const Vector2* uvs, int count, const int* indices,
                 int indexCount, Color c);
  // Sends whatever is batched.
  void Flush();

  // Clip to a screen rectangle (origin bottom-left); nested clips intersect.
  void PushClip(float x, float y, float w, float h);
  void PopClip();

 private:
  void Use(TextureRef tex);
  RenderDevice* _device = nullptr;
  TextureRef _tex;
  std::vector<RenderVertex> _verts;
  std::vector<int> _idx;
  std::vector<PixelRect> _clips;
};

}  // namespace qm
