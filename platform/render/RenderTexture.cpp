/*
 * Keeps a size of at least 1x1 and a backend texture id that is released and replaced whenever
 * that size changes.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>

#include "platform/render/RenderDevice.h"

namespace qm {

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : _width(std::max(1, width)), _height(std::max(1, height)), _depth(depthBits), _id(RenderDevice::NewTextureId()) {}

RenderTexture::~RenderTexture() { RenderDevice::Release(_id); }

void RenderTexture::SetSize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Compared after clamping, so asking a 1x1 texture for 0x0 keeps its id.
  if (width == _width && height == _height) return;
  RenderDevice::Release(_id);
  _id = RenderDevice::NewTextureId();
  _width = width;
  _height = height;
  _lastDrawn = -1;
}

}  // namespace qm
