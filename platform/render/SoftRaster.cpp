#include "platform/render/SoftRaster.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Corners are snapped to a sixteenth of a pixel; edge functions are exact in
// 64-bit integers for corners up to 2^24 pixels away.
constexpr int kSubBits = 4;
constexpr int64_t kSub = 1 << kSubBits, kHalf = kSub / 2;
constexpr float kFarthest = 16777216.0f;  // 2^24

// To the nearest sixteenth, halves away from zero, without a call into libm.
int64_t Snap(float v) {
  const float s = v * static_cast<float>(kSub);
  return static_cast<int64_t>(s >= 0 ? s + 0.5f : s - 0.5f);
}

int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
  int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

struct Corner {
  int64_t x, y;  // snapped
  float r, g, b, a;
};

// One edge a→b of a triangle wound so that its inside is where every edge
// function is positive, walked down the rows. Along a row the function grows
// by `step` a pixel; from one row to the next by `down`. A rising or falling
// edge bounds each row on one side, at the quotient of the function by its
// step, which is carried from row to row by additions with its remainder, as
// a line is drawn: exact, and no division after the first row.
struct Edge {
  int64_t step = 0, down = 0, threshold = 0, base = 0;
  int64_t q = 0, r = 0, divisor = 1, carry = 0, carryRest = 0;

  Edge(const Corner& a, const Corner& b, int64_t firstRow) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    step = -dy * kSub;
    down = dx * kSub;
    // On the edge itself a pixel belongs to a top edge or a left edge only.
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    threshold = topLeft ? 0 : 1;
    base = dx * (firstRow * kSub + kHalf - a.y) - dy * (kHalf - a.x);
    if (step == 0) return;
    // Rising (step > 0): the row starts at ceil((threshold - base) / step),
    // kept as q·divisor - r. Falling: it ends at floor((base - threshold) /
    // -step), kept as q·divisor + r. Either way 0 <= r < divisor.
    divisor = step > 0 ? step : -step;
    if (step > 0) {
      q = CeilDiv(threshold - base, divisor);
      r = q * divisor - (threshold - base);
    } else {
      q = FloorDiv(base - threshold, divisor);
      r = (base - threshold) - q * divisor;
    }
    carry = FloorDiv(down, divisor);
    carryRest = down - carry * divisor;
  }
  // Narrows [lo, hi] to this row's pixels on the inside of the edge.
  void Narrow(int64_t& lo, int64_t& hi) const {
    if (step > 0)
      lo = std::max(lo, q);
    else if (step < 0)
      hi = std::min(hi, q);
    else if (base < threshold)
      hi = lo - 1;
  }
  void NextRow() {
    base += down;
    const int64_t sum = r + carryRest;
    const int64_t over = sum >= divisor ? 1 : 0;
    q += step > 0 ? -(carry + over) : carry + over;
    r = sum - over * divisor;
  }
};

uint32_t Pack(int r, int g, int b, int a) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}

int Channel(float v) { return static_cast<int>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Source over destination by the source's alpha, as SDL blends.
uint32_t Blend(uint32_t dst, int r, int g, int b, int a) {
  const int k = 255 - a;
  const int dr = static_cast<int>(dst >> 16 & 0xff), dg = static_cast<int>(dst >> 8 & 0xff),
            db = static_cast<int>(dst & 0xff), da = static_cast<int>(dst >> 24);
  auto mix = [](int s, int sa, int d, int dk) { return (s * sa + d * dk + 127) / 255; };
  return Pack(mix(r, a, dr, k), mix(g, a, dg, k), mix(b, a, db, k), a + (da * k + 127) / 255);
}

void FillOne(const RasterTarget& t, Corner c0, Corner c1, Corner c2, bool opaque) {
  int64_t area = (c1.x - c0.x) * (c2.y - c0.y) - (c2.x - c0.x) * (c1.y - c0.y);
  if (area == 0) return;
  if (area < 0) {
    std::swap(c1, c2);
    area = -area;
  }
  const int64_t clipX0 = t.clip.x, clipX1 = static_cast<int64_t>(t.clip.x) + t.clip.w - 1;
  const int64_t clipY0 = t.clip.y, clipY1 = static_cast<int64_t>(t.clip.y) + t.clip.h - 1;
  const int64_t yMin = std::min({c0.y, c1.y, c2.y}), yMax = std::max({c0.y, c1.y, c2.y});
  const int64_t rowFirst = std::max(clipY0, FloorDiv(yMin - kHalf, kSub)),
                rowLast = std::min(clipY1, FloorDiv(yMax - kHalf, kSub) + 1);
  if (rowFirst > rowLast) return;

  const bool flat = c0.r == c1.r && c0.r == c2.r && c0.g == c1.g && c0.g == c2.g && c0.b == c1.b && c0.b == c2.b &&
                    c0.a == c1.a && c0.a == c2.a;
  // Colour planes over the snapped corners, in pixels: c(x, y) = c0 + gx·x + gy·y.
  const float inv = static_cast<float>(kSub * kSub) / static_cast<float>(area);
  const float e1x = static_cast<float>(c1.x - c0.x) / kSub, e1y = static_cast<float>(c1.y - c0.y) / kSub;
  const float e2x = static_cast<float>(c2.x - c0.x) / kSub, e2y = static_cast<float>(c2.y - c0.y) / kSub;
  auto plane = [&](float v0, float v1, float v2, float& gx, float& gy) {
    gx = ((v1 - v0) * e2y - (v2 - v0) * e1y) * inv;
    gy = ((v2 - v0) * e1x - (v1 - v0) * e2x) * inv;
  };
  float grx = 0, gry = 0, ggx = 0, ggy = 0, gbx = 0, gby = 0, gax = 0, gay = 0;
  if (!flat) {
    plane(c0.r, c1.r, c2.r, grx, gry);
    plane(c0.g, c1.g, c2.g, ggx, ggy);
    plane(c0.b, c1.b, c2.b, gbx, gby);
    plane(c0.a, c1.a, c2.a, gax, gay);
  }
  const float ox = static_cast<float>(c0.x) / kSub, oy = static_cast<float>(c0.y) / kSub;
  const int fr = Channel(c0.r), fg = Channel(c0.g), fb = Channel(c0.b), fa = Channel(c0.a);
  const bool flatOpaque = flat && (opaque || fa == 255);
  const uint32_t flatPixel = Pack(fr, fg, fb, fa);

  Edge edges[3] = {Edge(c0, c1, rowFirst), Edge(c1, c2, rowFirst), Edge(c2, c0, rowFirst)};
  for (int64_t py = rowFirst; py <= rowLast; ++py) {
    int64_t lo = clipX0, hi = clipX1;
    for (Edge& e : edges) {
      e.Narrow(lo, hi);
      e.NextRow();
    }
    if (lo > hi) continue;
    uint32_t* row = t.pixels + py * t.pitch;
    if (flatOpaque) {
      for (int64_t px = lo; px <= hi; ++px) row[px] = flatPixel;
      continue;
    }
    if (flat) {
      for (int64_t px = lo; px <= hi; ++px) row[px] = Blend(row[px], fr, fg, fb, fa);
      continue;
    }
    // Colours in 16.16 fixed point along the row: the ends are worked out
    // from the planes and clamped, and the steps between them are even, so
    // every pixel stays within the two ends' range.
    const float x = static_cast<float>(lo) + 0.5f - ox, y = static_cast<float>(py) + 0.5f - oy;
    const float span = static_cast<float>(hi - lo);
    auto ends = [&](float c0v, float gx, float gy, int32_t& start, int32_t& step) {
      const float a = std::clamp(c0v + gx * x + gy * y, 0.0f, 255.0f);
      const float b = std::clamp(c0v + gx * (x + span) + gy * y, 0.0f, 255.0f);
      start = static_cast<int32_t>(a * 65536.0f) + 32768;
      step = span > 0 ? static_cast<int32_t>((b - a) * 65536.0f / span) : 0;
    };
    int32_t r, dr, g, dg, b, db, a, da;
    ends(c0.r, grx, gry, r, dr);
    ends(c0.g, ggx, ggy, g, dg);
    ends(c0.b, gbx, gby, b, db);
    ends(c0.a, gax, gay, a, da);
    const bool solid = opaque || (a >> 16 >= 255 && (a + da * static_cast<int32_t>(hi - lo)) >> 16 >= 255);
    for (int64_t px = lo; px <= hi; ++px) {
      const int ir = std::min(255, r >> 16), ig = std::min(255, g >> 16), ib = std::min(255, b >> 16);
      if (solid)
        row[px] = Pack(ir, ig, ib, 255);
      else
        row[px] = Blend(row[px], ir, ig, ib, std::min(255, a >> 16));
      r += dr;
      g += dg;
      b += db;
      a += da;
    }
  }
}

}  // namespace

void FillTriangles(const RasterTarget& target, const RenderVertex* vertices, int vertexCount, const int* indices,
                   int indexCount, bool opaque) {
  PixelRect clip = target.clip;
  const int x0 = std::max(0, clip.x), y0 = std::max(0, clip.y);
  const int x1 = std::min(target.width, clip.x + clip.w), y1 = std::min(target.height, clip.y + clip.h);
  if (!target.pixels || x1 <= x0 || y1 <= y0) return;
  const RasterTarget t{target.pixels, target.pitch, target.width, target.height, {x0, y0, x1 - x0, y1 - y0}};
  auto corner = [&](int i, Corner& c) {
    if (i < 0 || i >= vertexCount) return false;
    const RenderVertex& v = vertices[i];
    if (!(std::fabs(v.x) < kFarthest && std::fabs(v.y) < kFarthest)) return false;  // also false for NaN
    c = {Snap(v.x),
         Snap(v.y),
         static_cast<float>(v.r),
         static_cast<float>(v.g),
         static_cast<float>(v.b),
         opaque ? 255.0f : static_cast<float>(v.a)};
    return true;
  };
  for (int i = 0; i + 2 < indexCount; i += 3) {
    Corner a, b, c;
    if (corner(indices[i], a) && corner(indices[i + 1], b) && corner(indices[i + 2], c)) FillOne(t, a, b, c, opaque);
  }
}

}  // namespace qm
