#pragma once
// Fills untextured triangles into 32-bit ARGB pixels, for the offscreen
// device: each pixel whose centre a triangle holds, by the top-left rule, so
// that triangles sharing an edge neither leave a gap nor fill a pixel twice.
// Colours are blended from the vertices; a triangle of one colour fills its
// rows at once. Opaque triangles overwrite; others blend over what is there
// by their alpha. Nothing outside the clip rectangle is touched.

#include <cstdint>

#include "platform/render/RenderDevice.h"

namespace qm {

struct RasterTarget {
  uint32_t* pixels = nullptr;  // 0xAARRGGBB, rows from the top
  int pitch = 0;               // pixels from one row to the next
  int width = 0, height = 0;
  PixelRect clip;  // within the target
};

// Triangles by index; indices outside [0, vertexCount) and triangles with a
// corner that is not a finite number, or lies millions of pixels away, are
// left out.
void FillTriangles(const RasterTarget& target, const RenderVertex* vertices, int vertexCount, const int* indices,
                   int indexCount, bool opaque);

}  // namespace qm
