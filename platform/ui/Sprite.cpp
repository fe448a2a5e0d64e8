/*
 * Paints simple white shapes into pixel buffers on the CPU. The factory methods make a sprite and
 * hand it to a painter. Each painter method reduces its shape to a bounding box and an inside
 * test, and Paint and PaintRows turn those into sample counts that Over blends into the pixels.
 * The painter raises the sprite's version when it is destroyed, so it must go out of scope before
 * the new version is read.
 */
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderDevice.h"

namespace qm {

// Sizes below 1 become 1, so there is at least one pixel. The buffer is sized from _w and _h,
// which works because they are declared before it. Zero pixels are fully transparent.
Sprite::Sprite(std::string n, int width, int height)
    : name(std::move(n)),
      _w(std::max(1, width)),
      _h(std::max(1, height)),
      _pixels(static_cast<size_t>(_w) * static_cast<size_t>(_h), 0u),
      _id(RenderDevice::NewTextureId()) {}

Sprite::~Sprite() { RenderDevice::Release(_id); }

std::shared_ptr<Sprite> Sprite::Solid(std::string name) {
  auto s = std::make_shared<Sprite>(std::move(name), 4, 4);
  std::fill(s->pixels().begin(), s->pixels().end(), 0xFFFFFFFFu);
  s->plainCentre = true;
  // The fill wrote to the pixels without a SpritePainter, so the version has to be raised by hand.
  s->Touch();
  return s;
}

std::shared_ptr<Sprite> Sprite::RoundedRect(std::string name, float radius, int size) {
  auto s = std::make_shared<Sprite>(std::move(name), size, size);
  PaintRoundedRect(*s, radius);
  return s;
}

std::shared_ptr<Sprite> Sprite::Circle(std::string name, int size) {
  auto s = std::make_shared<Sprite>(std::move(name), size, size);
  PaintCircle(*s);
  return s;
}

std::shared_ptr<Sprite> Sprite::Ring(std::string name, float thickness, int size) {
  auto s = std::make_shared<Sprite>(std::move(name), size, size);
  PaintRing(*s, thickness);
  return s;
}

void Sprite::PaintRoundedRect(Sprite& s, float radius) {
  const float w = static_cast<float>(s.width()), h = static_cast<float>(s.height());
  // At most half the shorter side: a radius of 40 on a 64-pixel sprite becomes 32.
  radius = std::min(radius, std::min(w, h) * 0.5f);
  {
    // The inner block ends the painter's life, and so raises the version, before the border is
    // set.
    SpritePainter p(s);
    p.RoundedRect(0, 0, w, h, radius, Color::white());
  }
  // Rounded up so that the whole curve stays inside the border: a radius of 12.5 gives 13.
  s.borderLeft = s.borderRight = s.borderTop = s.borderBottom = std::ceil(radius);
  s.plainCentre = true;  // the corners are round, the rest is filled
}

void Sprite::PaintCircle(Sprite& s) {
  SpritePainter p(s);
  // Half the width serves both axes, which centres the circle in a square sprite.
  float r = static_cast<float>(s.width()) * 0.5f;
  p.Circle({r, r}, r, Color::white());
}

void Sprite::PaintRing(Sprite& s, float thickness) {
  SpritePainter p(s);
  float r = static_cast<float>(s.width()) * 0.5f;
  // Ring takes the radius of the band's middle, so half the thickness comes off to make the outer
  // edge touch the sprite's edge. A 128-pixel sprite with thickness 10 gets a middle radius of 59
  // and a band from 54 to 64.
  p.Ring({r, r}, r - thickness * 0.5f, thickness, Color::white());
}

namespace {

uint32_t Pack(float r, float g, float b, float a) {
  // Clamping keeps a channel from spilling into its neighbour's bits, and adding 0.5 rounds to the
  // nearest step: 0.5 becomes 128.
  auto q = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  return (q(r) << 24) | (q(g) << 16) | (q(b) << 8) | q(a);
}

// Source-over blending of straight (not premultiplied) colours.
uint32_t Over(uint32_t dst, Color c, float coverage) {
  float sa = c.a * coverage;
  if (sa <= 0) return dst;
  float dr = static_cast<float>((dst >> 24) & 255) / 255.0f, dg = static_cast<float>((dst >> 16) & 255) / 255.0f;
  float db = static_cast<float>((dst >> 8) & 255) / 255.0f, da = static_cast<float>(dst & 255) / 255.0f;
  float oa = sa + da * (1 - sa);
  // Checked before mix runs, because mix divides by the combined alpha.
  if (oa <= 0) return 0;
  // Dividing by the combined alpha keeps edges from darkening: white at half coverage over an
  // empty pixel stays white, with alpha 0.5.
  auto mix = [&](float s, float d) { return (s * sa + d * da * (1 - sa)) / oa; };
  return Pack(mix(c.r, dr), mix(c.g, dg), mix(c.b, db), oa);
}

float DistSegment(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 ab = b - a;
  float len2 = ab.sqrMagnitude();
  // Clamping t measures points beyond an end to that end, which gives lines round caps. When both
  // ends coincide, t is 0 and the distance is to that single point.
  float t = len2 > 0 ? Mathf::Clamp01(Vector2::Dot(p - a, ab) / len2) : 0.0f;
  return (p - (a + ab * t)).magnitude();
}

}  // namespace

// The box is rounded outwards and cut to the sprite, so a shape partly outside paints what fits
// and one wholly outside leaves the loops empty. Pixels visited needlessly at the rim do no harm,
// as the inside test decides.
template <class Row, class Inside>
void SpritePainter::PaintRows(float x0, float y0, float x1, float y1, Color c, Row row, Inside inside) {
  int w = _s.width(), h = _s.height();
  int ix0 = std::max(0, static_cast<int>(std::floor(x0))), ix1 = std::min(w - 1, static_cast<int>(std::ceil(x1)));
  int iy0 = std::max(0, static_cast<int>(std::floor(y0))), iy1 = std::min(h - 1, static_cast<int>(std::ceil(y1)));
  auto& px = _s.pixels();
  for (int y = iy0; y <= iy1; ++y) {
    row(y);
    for (int x = ix0; x <= ix1; ++x) {
      int hits = 0;
      // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on both axes.
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          hits += inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) * 0.25f,
                         static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) * 0.25f, sy);
      if (!hits) continue;
      // Shapes count y upwards while the buffer stores the top row first, so y = 0 in a 64-high
      // sprite is row 63.
      size_t i = static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      px[i] = Over(px[i], c, static_cast<float>(hits) / 16.0f);
    }
  }
}

// For shapes that need no preparation per row: the row step is empty and the sample line's number
// is dropped.
template <class Inside>
void SpritePainter::Paint(float x0, float y0, float x1, float y1, Color c, Inside inside) {
  PaintRows(
      x0, y0, x1, y1, c, [](int) {}, [&](float px, float py, int) { return inside(px, py); });
}

void SpritePainter::Fill(Color c) {
  Paint(0, 0, static_cast<float>(_s.width()), static_cast<float>(_s.height()), c, [](float, float) { return true; });
}

void SpritePainter::Rect(float x, float y, float w, float h, Color c) {
  // The far edges are excluded, so two rectangles sharing an edge do not both claim a sample on
  // it.
  Paint(x, y, x + w, y + h, c, [=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; });
}

void SpritePainter::RoundedRect(float x, float y, float w, float h, float r, Color c) {
  r = std::min(r, std::min(w, h) * 0.5f);
  Paint(x, y, x + w, y + h, c, [=](float px, float py) {
    if (px < x || px >= x + w || py < y || py >= y + h) return false;
    // The nearest point of the rectangle shrunk by r. With a 64-pixel square and r = 16, sample
    // (2, 30) is 14 away and inside, while (2, 2) has a squared distance of 392 against 256 and
    // falls outside the corner.
    float cx = Mathf::Clamp(px, x + r, x + w - r), cy = Mathf::Clamp(py, y + r, y + h - r);
    float dx = px - cx, dy = py - cy;
    return dx * dx + dy * dy <= r * r;
  });
}

void SpritePainter::Circle(Vector2 ctr, float r, Color c) {
  Paint(ctr.x - r, ctr.y - r, ctr.x + r, ctr.y + r, c, [=](float px, float py) {
    float dx = px - ctr.x, dy = py - ctr.y;
    return dx * dx + dy * dy <= r * r;
  });
}

void SpritePainter::Ring(Vector2 ctr, float r, float thickness, Color c) {
  // An inner radius held at zero turns a very thick ring into a full disc.
  float ro = r + thickness * 0.5f, ri = std::max(0.0f, r - thickness * 0.5f);
  Paint(ctr.x - ro, ctr.y - ro, ctr.x + ro, ctr.y + ro, c, [=](float px, float py) {
    float d2 = (px - ctr.x) * (px - ctr.x) + (py - ctr.y) * (py - ctr.y);
    return d2 <= ro * ro && d2 >= ri * ri;
  });
}

void SpritePainter::Polygon(const std::vector<Vector2>& pts, Color c) {
  if (pts.size() < 3) return;
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (auto& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // The even-odd rule, with each line of samples crossing the edges once: a
  // sample is inside when an odd number of crossings lie to its right.
  std::vector<float> crossings[4];
  auto row = [&](int y) {
    for (int sy = 0; sy < 4; ++sy) {
      const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) * 0.25f;
      crossings[sy].clear();
      for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vector2& a = pts[i];
        const Vector2& b = pts[j];
        // An edge counts when just one of its ends lies above the line, so level edges are left
        // out and the division cannot be by zero. The edge from (0, 0) to (4, 8) crosses y = 2 at
        // x = 1.
        if ((a.y > py) != (b.y > py)) crossings[sy].push_back((b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x);
      }
    }
  };
  PaintRows(x0, y0, x1, y1, c, row, [&](float px, float, int sy) {
    bool in = false;
    // With crossings at 1 and 5, a sample at 3 flips once and is inside, while one at 0 flips
    // twice and is outside.
    for (float cross : crossings[sy])
      if (px < cross) in = !in;
    return in;
  });
}

void SpritePainter::Line(Vector2 a, Vector2 b, float width, Color c) {
  float r = width * 0.5f;
  Paint(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, c,
        [=](float px, float py) {
          return DistSegment({px, py}, a, b) <= r;
        });
}

}  // namespace qm
