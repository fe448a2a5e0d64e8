/*
 * Draws one picture two ways from a single list of shapes: painted into a sprite of a chosen pixel
 * size, or written out as SVG text. Both walk the list in order, so a later shape covers an
 * earlier one in each. The list has y pointing up; painting only scales it, while the SVG side
 * also flips y. A new kind of shape needs a case in both switches.
 */
#include "app/GameIcon.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/Sprite.h"

namespace qm {

namespace {

// The drawing, on a 128-unit grid with y up: what both the painted icons and
// the scalable one are made of, so that every size is the same picture.
struct Shape {
  enum class Kind { RoundedRect, Rect, Line, Polygon } kind;
  // Rectangles and lines read points[0] and points[1] unchecked, so both must be present.
  std::vector<Vector2> points;  // rectangles: the corner and the size; lines: the ends
  float value = 0;              // the corner radius, or the line's width
  Color colour;
};

// Built on the first call and shared after that. Order matters: the plain strip covers the water's
// rounded upper corners, leaving a flat surface at y 44, and the gem, whose top is at y 94, hides
// the rope's lower end at y 92.
const std::vector<Shape>& Drawing() {
  static const std::vector<Shape> shapes = {
      {Shape::Kind::RoundedRect, {{4, 4}, {120, 120}}, 26, Color{0.12f, 0.17f, 0.31f, 1}},
      {Shape::Kind::RoundedRect, {{4, 4}, {120, 40}}, 26, Color{0.16f, 0.55f, 0.36f, 1}},  // the water
      {Shape::Kind::Rect, {{4, 30}, {120, 14}}, 0, Color{0.16f, 0.55f, 0.36f, 1}},
      {Shape::Kind::Line, {{64, 122}, {64, 92}}, 4, Color{0.85f, 0.7f, 0.45f, 1}},  // the rope
      // The gem, as the screens draw it.
      {Shape::Kind::Polygon, {{64, 30}, {100, 74}, {86, 94}, {42, 94}, {28, 74}}, 0, Color{0.5f, 0.86f, 1, 1}},
      {Shape::Kind::Polygon, {{64, 30}, {80, 74}, {48, 74}}, 0, Color{0.8f, 0.95f, 1, 1}},
      {Shape::Kind::Line, {{28, 74}, {100, 74}}, 2.5f, Color{0.65f, 0.85f, 1, 1}},
  };
  return shapes;
}

std::string Hex(Color c) {
  // Adding 0.5 rounds to the nearest byte instead of cutting down: 0.5 gives 128, written as 80.
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return buf;
}

}  // namespace

std::shared_ptr<Sprite> PaintGameIcon(int size) {
  size = std::clamp(size, 16, 1024);
  auto icon = std::make_shared<Sprite>("Quillmere icon", size, size);
  // Grid units to pixels: at size 64, k is 0.5 and the tile runs from 2 to 62. Radii and line
  // widths are scaled too, which keeps the proportions.
  const float k = static_cast<float>(size) / 128.0f;
  auto at = [k](Vector2 p) { return Vector2{p.x * k, p.y * k}; };
  SpritePainter p(*icon);
  for (const Shape& s : Drawing()) {
    switch (s.kind) {
      case Shape::Kind::RoundedRect:
        p.RoundedRect(s.points[0].x * k, s.points[0].y * k, s.points[1].x * k, s.points[1].y * k, s.value * k,
                      s.colour);
        break;
      case Shape::Kind::Rect:
        p.Rect(s.points[0].x * k, s.points[0].y * k, s.points[1].x * k, s.points[1].y * k, s.colour);
        break;
      case Shape::Kind::Line: p.Line(at(s.points[0]), at(s.points[1]), s.value * k, s.colour); break;
      case Shape::Kind::Polygon: {
        std::vector<Vector2> pts;
        for (Vector2 q : s.points) pts.push_back(at(q));
        p.Polygon(pts, s.colour);
        break;
      }
    }
  }
  return icon;
}

std::string GameIconSvg() {
  // SVG's y runs down: each point is turned over the grid's middle.
  auto y = [](float v) { return 128.0f - v; };
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">\n";
  // Holds one element at a time. snprintf cuts off what does not fit, so a polygon with many more
  // corners than the gem's five needs more room.
  char buf[512];
  for (const Shape& s : Drawing()) {
    const std::string fill = Hex(s.colour);
    switch (s.kind) {
      case Shape::Kind::RoundedRect:
      case Shape::Kind::Rect: {
        // SVG places a rectangle by its top edge, so the height is added before the flip: the
        // water, from y 4 to 44, gets top 84.
        const float x = s.points[0].x, w = s.points[1].x, h = s.points[1].y, top = y(s.points[0].y + h);
        // The radius is held to half the height, 20 instead of 26 for the water; SVG would
        // otherwise limit only the vertical radius and make the corners elliptical.
        std::snprintf(buf, sizeof buf,
                      "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\" stroke=\"none\"/>\n",
                      static_cast<double>(x), static_cast<double>(top), static_cast<double>(w), static_cast<double>(h),
                      static_cast<double>(s.kind == Shape::Kind::Rect ? 0.0f : std::min(s.value, h * 0.5f)),
                      fill.c_str());
        break;
      }
      case Shape::Kind::Line:
        std::snprintf(buf, sizeof buf,
                      "  <line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"%g\" "
                      "stroke-linecap=\"butt\"/>\n",
                      static_cast<double>(s.points[0].x), static_cast<double>(y(s.points[0].y)),
                      static_cast<double>(s.points[1].x), static_cast<double>(y(s.points[1].y)), fill.c_str(),
                      static_cast<double>(s.value));
        break;
      case Shape::Kind::Polygon: {
        std::string pts;
        for (Vector2 q : s.points) {
          char p[48];
          std::snprintf(p, sizeof p, "%s%g,%g", pts.empty() ? "" : " ", static_cast<double>(q.x),
                        static_cast<double>(y(q.y)));
          pts += p;
        }
        std::snprintf(buf, sizeof buf, "  <polygon points=\"%s\" fill=\"%s\" stroke=\"none\"/>\n", pts.c_str(),
                      fill.c_str());
        break;
      }
    }
    out += buf;
  }
  return out + "</svg>\n";
}

}  // namespace qm
