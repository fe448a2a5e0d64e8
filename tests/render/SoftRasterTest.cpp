// The offscreen device's own filling of triangles and copying of textured
// rectangles, read back through SDL as any picture is.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace qm {
namespace {

constexpr int kW = 64, kH = 48;

RenderVertex V(float x, float y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255, float u = 0, float v = 0) {
  return {x, y, r, g, b, a, u, v};
}

struct Device {
  std::unique_ptr<RenderDevice> d;
  Device() {
    std::string error;
    d = RenderDevice::CreateOffscreen(kW, kH, error);
    EXPECT_TRUE(d) << error;
    d->SetTarget(nullptr);
    d->Clear({0, 0, 0, 1});
  }
  std::vector<uint32_t> Read() {  // 0xRRGGBBAA
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(d->ReadPixels(px, w, h));
    return px;
  }
};

int Red(uint32_t p) { return static_cast<int>(p >> 24); }
int Green(uint32_t p) { return static_cast<int>(p >> 16 & 0xff); }
int Blue(uint32_t p) { return static_cast<int>(p >> 8 & 0xff); }

TEST(OwnRasteriser, TrianglesSharingAnEdgeFillEveryPixelOnce) {
  // Half-transparent red over black, in two triangles meeting on a diagonal:
  // a pixel filled twice would be brighter, one left out black. The first
  // square's diagonal runs through pixel centres; the second's corners lie
  // on odd fractions of a pixel.
  const RenderVertex squares[2][4] = {
      {V(2, 2, 255, 0, 0, 128), V(42, 2, 255, 0, 0, 128), V(42, 42, 255, 0, 0, 128), V(2, 42, 255, 0, 0, 128)},
      {V(3.3f, 2.7f, 255, 0, 0, 128), V(57.6f, 4.1f, 255, 0, 0, 128), V(55.2f, 41.9f, 255, 0, 0, 128),
       V(5.1f, 44.35f, 255, 0, 0, 128)}};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  for (int s = 0; s < 2; ++s) {
    Device dev;
    dev.d->DrawTriangles({}, squares[s], 4, idx, 6);
    const auto px = dev.Read();
    for (int y = 8; y < 38; ++y)
      for (int x = 10; x < 40; ++x)
        ASSERT_NEAR(Red(px[static_cast<size_t>(y * kW + x)]), 128, 1) << s << ": " << x << "," << y;
    EXPECT_EQ(Red(px[0]), 0) << "outside stays as it was";
    if (s == 0) {
      EXPECT_EQ(Red(px[static_cast<size_t>(2 * kW + 2)]), 128) << "the top left corner's pixel is the square's";
      EXPECT_EQ(Red(px[static_cast<size_t>(42 * kW + 42)]), 0) << "the bottom right's is not";
    }
  }
}

TEST(OwnRasteriser, FillsExactlyThePixelsWhoseCentresTheTriangleHolds) {
  // Against a pixel-by-pixel test of the same rule, for triangles of every
  // shape: slivers, steep and shallow edges, corners off the target.
  auto snap = [](float v) { return static_cast<int64_t>(std::lround(v * 16.0f)); };
  uint32_t seed = 12345;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int n = 0; n < 300; ++n) {
    const float spread = n % 3 == 0 ? 8.0f : n % 3 == 1 ? 40.0f : 120.0f;
    RenderVertex v[3];
    for (RenderVertex& c : v)
      c = V(next(-spread * 0.3f, kW + spread * 0.3f), next(-spread * 0.3f, kH + spread * 0.3f), 255, 255, 255);
    if (n % 5 == 0) v[2].x = v[0].x + next(-0.7f, 0.7f);  // a sliver
    Device dev;
    dev.d->DrawTriangles({}, v, 3, nullptr, 0, true);
    const auto px = dev.Read();
    int64_t x[3], y[3];
    for (int i = 0; i < 3; ++i) x[i] = snap(v[i].x), y[i] = snap(v[i].y);
    int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (area < 0) {
      std::swap(x[1], x[2]);
      std::swap(y[1], y[2]);
    }
    for (int py = 0; py < kH; ++py)
      for (int pxl = 0; pxl < kW; ++pxl) {
        bool in = area != 0;
        for (int e = 0; e < 3 && in; ++e) {
          const int64_t ax = x[e], ay = y[e], bx = x[(e + 1) % 3], by = y[(e + 1) % 3];
          const int64_t f = (bx - ax) * (py * 16 + 8 - ay) - (by - ay) * (pxl * 16 + 8 - ax);
          const bool topLeft = (by - ay) < 0 || ((by - ay) == 0 && (bx - ax) > 0);
          in = f > 0 || (f == 0 && topLeft);
        }
        ASSERT_EQ(Green(px[static_cast<size_t>(py * kW + pxl)]) == 255, in)
            << "triangle " << n << " at " << pxl << "," << py;
      }
  }
}

TEST(OwnRasteriser, ColoursBlendAcrossTheTriangleAsSdlsDo) {
  // The same triangle of three colours, filled by SDL and by ours.
  const RenderVertex v[3] = {V(2, 2, 255, 0, 0), V(60, 10, 0, 255, 0), V(20, 46, 0, 0, 255)};
  Device ours, sdl;
  sdl.d->fillsTrianglesItself = false;
  ours.d->DrawTriangles({}, v, 3, nullptr, 0, true);
  sdl.d->DrawTriangles({}, v, 3, nullptr, 0, true);
  const auto a = ours.Read(), b = sdl.Read();
  int compared = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t p = a[static_cast<size_t>(y * kW + x)], q = b[static_cast<size_t>(y * kW + x)];
      // Where both filled (the rules at the very edge differ by a pixel).
      if ((p >> 8) == 0 || (q >> 8) == 0) continue;
      ++compared;
      ASSERT_NEAR(Red(p), Red(q), 3) << x << "," << y;
      ASSERT_NEAR(Green(p), Green(q), 3) << x << "," << y;
      ASSERT_NEAR(Blue(p), Blue(q), 3) << x << "," << y;
    }
  EXPECT_GT(compared, 900);
}

TEST(OwnRasteriser, StaysInsideTheClipAndTheTargetWhateverTheCorners) {
  Device dev;
  const PixelRect clip{10, 10, 20, 15};
  dev.d->SetClip(&clip);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const RenderVertex v[] = {
      V(-5000, -5000, 0, 255, 0), V(9000, -4000, 0, 255, 0), V(100, 9000, 0, 255, 0),  // covers all
      V(nan, 3, 255, 0, 0),       V(20, 20, 255, 0, 0),      V(25, 12, 255, 0, 0),     // not a number
      V(inf, 3, 255, 0, 0),       V(20, 20, 255, 0, 0),      V(25, 12, 255, 0, 0),     // infinitely far
      V(4e9f, 3, 255, 0, 0),      V(20, 20, 255, 0, 0),      V(25, 12, 255, 0, 0),     // too far to snap
  };
  const int idx[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 99, -1, 0, 1};  // the last two out of range
  dev.d->DrawTriangles({}, v, 12, idx, 18, true);
  dev.d->SetClip(nullptr);
  const auto px = dev.Read();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t p = px[static_cast<size_t>(y * kW + x)];
      const bool in = x >= 10 && x < 30 && y >= 10 && y < 25;
      ASSERT_EQ(Green(p), in ? 255 : 0) << x << "," << y;
      ASSERT_EQ(Red(p), 0) << x << "," << y;
    }
}

TEST(OwnRasteriser, TexturedRectanglesCopyAsSdlDrawsThemAndOthersStillDraw) {
  // A 4x4 texture of coloured texels: tinted and half-transparent along the
  // axes (copied), and turned (drawn as triangles), by ours and by SDL.
  std::vector<uint32_t> texels(16);
  for (int i = 0; i < 16; ++i)
    texels[static_cast<size_t>(i)] = (static_cast<uint32_t>(i * 16) << 24) | (0x80u << 16) | (0xffu << 8) | 0xffu;
  auto draw = [&](bool own) {
    auto dev = std::make_unique<Device>();
    dev->d->fillsTrianglesItself = own;
    const TextureRef tex = dev->d->Upload(RenderDevice::NewTextureId(), 1, 4, 4, texels.data());
    const RenderVertex v[8] = {
        V(8, 8, 255, 200, 100, 160, 0, 0),   V(40, 8, 255, 200, 100, 160, 1, 0),  // along the axes: 8x scaled
        V(40, 40, 255, 200, 100, 160, 1, 1), V(8, 40, 255, 200, 100, 160, 0, 1),
        V(50, 4, 255, 255, 255, 255, 0, 0),  V(62, 10, 255, 255, 255, 255, 1, 0),  // turned
        V(56, 22, 255, 255, 255, 255, 1, 1), V(44, 16, 255, 255, 255, 255, 0, 1)};
    const int idx[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    dev->d->DrawTriangles(tex, v, 8, idx, 12);
    return dev->Read();
  };
  const auto a = draw(true), b = draw(false);
  for (int y = 12; y < 36; ++y)
    for (int x = 12; x < 36; ++x) {
      const uint32_t p = a[static_cast<size_t>(y * kW + x)], q = b[static_cast<size_t>(y * kW + x)];
      ASSERT_NEAR(Red(p), Red(q), 24) << x << "," << y;  // scaled: SDL's copy may filter
      ASSERT_NEAR(Green(p), Green(q), 4) << x << "," << y;
      ASSERT_NEAR(Blue(p), Blue(q), 4) << x << "," << y;
    }
  EXPECT_GT(Green(a[static_cast<size_t>(13 * kW + 53)]), 100) << "the turned quad is drawn";
  EXPECT_EQ(a[static_cast<size_t>(13 * kW + 53)], b[static_cast<size_t>(13 * kW + 53)]);
}

}  // namespace
}  // namespace qm
