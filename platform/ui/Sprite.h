#pragma once
// A picture for UI images, painted by code at start-up (shapes, not files):
// a raster of RGBA pixels with an optional border for nine-slice stretching.
// SpritePainter draws antialiased shapes into it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace qm {

class Sprite {
 public:
  Sprite(std::string name, int width, int height);
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  std::string name;
  // Nine-slice border in pixels (left, bottom, right, top); zero: stretch all.
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  // Size the border draws at, in canvas units per sprite pixel.
  float pixelsPerUnit = 1.0f;

  int width() const { return _w; }
  int height() const { return _h; }
  std::vector<uint32_t>& pixels() { return _pixels; }  // 0xRRGGBBAA, top row first
  const std::vector<uint32_t>& pixels() const { return _pixels; }
  // Call after changing pixels.
  void Touch() { ++_version; }
  uint64_t version() const { return _version; }
  uint64_t textureId() const { return _id; }
  bool hasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }
  // The picture between the borders is plain white (the whole picture when it
  // has none): drawn as a filled rectangle, which costs far less than a
  // textured one in the software renderer.
  bool plainCentre = false;

  // Common pictures.
  static std::shared_ptr<Sprite> Solid(std::string name);
  static std::shared_ptr<Sprite> RoundedRect(std::string name, float radius, int size = 64);
  static std::shared_ptr<Sprite> Circle(std::string name, int size = 128);
  static std::shared_ptr<Sprite> Ring(std::string name, float thickness, int size = 128);
  // The same pictures painted into a sprite made beforehand (square, empty).
  static void PaintRoundedRect(Sprite& s, float radius);
  static void PaintCircle(Sprite& s);
  static void PaintRing(Sprite& s, float thickness);

 private:
  int _w, _h;
  std::vector<uint32_t> _pixels;
  uint64_t _version = 1, _id;
};

// Paints into a sprite with 4×4 supersampling; coordinates are sprite pixels
// with the origin at the bottom-left, colours blend over what is there.
class SpritePainter {
 public:
  explicit SpritePainter(Sprite& s) : _s(s) {}
  ~SpritePainter() { _s.Touch(); }

  void Fill(Color c);
  void Rect(float x, float y, float w, float h, Color c);
  void RoundedRect(float x, float y, float w, float h, float radius, Color c);
  void Circle(Vector2 center, float radius, Color c);
  void Ring(Vector2 center, float radius, float thickness, Color c);
  // Any simple polygon (even-odd fill).
  void Polygon(const std::vector<Vector2>& points, Color c);
  void Line(Vector2 a, Vector2 b, float width, Color c);

 private:
  template <class Inside>
  void Paint(float x0, float y0, float x1, float y1, Color c, Inside inside);
  // The same, with `row(y)` called before each row of pixels and
  // `inside(x, y, k)` told which of the row's four lines of samples it is on.
  template <class Row, class Inside>
  void PaintRows(float x0, float y0, float x1, float y1, Color c, Row row, Inside inside);
  Sprite& _s;
};

}  // namespace qm
