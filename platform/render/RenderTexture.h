#pragma once
// An image that cameras can draw into and raw images can show. The pixels
// live with the renderer's backend; this object names the size and identity.

#include <cstdint>
#include <string>

namespace qm {

class RenderTexture {
 public:
  enum class WrapMode { Clamp, Repeat };

  RenderTexture(int width, int height, int depthBits = 16);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  std::string name;
  WrapMode wrapMode = WrapMode::Clamp;

  int width() const { return _width; }
  int height() const { return _height; }
  int depth() const { return _depth; }
  // Changing the size drops the backend's pixels; the next draw recreates them.
  void SetSize(int width, int height);

  // Identity of the backend texture; changes with the size.
  uint64_t textureId() const { return _id; }
  // Frame count of the last draw into it by a camera (-1: never drawn).
  int64_t lastDrawnFrame() const { return _lastDrawn; }

 private:
  friend class RenderSystem;
  int _width, _height, _depth;
  uint64_t _id;
  int64_t _lastDrawn = -1;
};

}  // namespace qm
