/*
 * Remembers the blocks a level lays and writes them out as one JSON object. Listen hooks the
 * level's placement callback, which feeds Add, and the list starts over when a block arrives with
 * the level's cursor at zero. Json walks the list in the order laid, with small helpers appending
 * to one string; commas between values are left to their callers.
 */
#include "game/level/CourseLog.h"

#include <cmath>
#include <cstdio>

#include "game/level/Level.h"
#include "game/level/LevelBlock.h"
#include "game/level/LevelCatalog.h"
#include "platform/core/Transform.h"

namespace qm {
namespace {

// Hundredths of a unit are finer than any drawing needs, and keep the file small.
void Number(std::string& out, float v) {
  char b[32];
  const double r = std::round(static_cast<double>(v) * 100.0) / 100.0;
  // A tiny negative such as -0.004 rounds to -0.0, which compares equal to 0, so it is written as
  // 0 and not -0.
  std::snprintf(b, sizeof b, "%.2f", r == 0 ? 0.0 : r);
  // The printed point stops the zero-stripping, so whole numbers keep their own zeros: "100.00"
  // becomes "100." and then "100".
  std::string s = b;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  out += s;
}

void Point(std::string& out, Vector2 p) {
  out += '[';
  Number(out, p.x);
  out += ',';
  Number(out, p.y);
  out += ']';
}

// Block names are file stems; anything outside plain characters is dropped
// rather than escaped, as no drawing needs it.
void Name(std::string& out, const std::string& name) {
  out += '"';
  for (char c : name)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') out += c;
  out += '"';
}

void Colour(std::string& out, Color c) {
  // Clamping keeps each channel to two hex digits: 0.2 gives 51, written 33.
  auto byte = [](float v) { return static_cast<int>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f)); };
  char b[16];
  std::snprintf(b, sizeof b, "\"#%02x%02x%02x\"", byte(c.r), byte(c.g), byte(c.b));
  out += b;
}

const char* KindOf(const BlockPart& p) {
  // The tag is tested first, so a deadly part is a hazard with or without a collider.
  if (p.tag == "DeadlyTouch") return "hazard";
  return p.collider ? "ground" : "decor";
}

}  // namespace

void CourseLog::Listen(Level& level) {
  // The callback refers to both this log and the level, so both must outlive it.
  level.onBlockPlaced = [this, &level](const LevelBlock& b) {
    // The start block begins a new course: what was laid before is gone.
    if (level.cursorIdx() == 0) _blocks.clear();
    if (b.data) Add(b.data, b.transform().position());
  };
}

void CourseLog::Add(std::shared_ptr<const BlockSpec> data, Vector3 at) {
  if (_blocks.size() < kMaxBlocks) _blocks.push_back({std::move(data), at});
}

std::string CourseLog::Json(float untilX, const Info& info) const {
  std::string out = "{\"format\":1,\"mode\":\"";
  out += ModeName(info.mode);
  out += "\",\"seed\":" + std::to_string(info.seed) + ",\"water\":";
  Number(out, info.water);
  out += ",\"waterColour\":";
  Colour(out, info.waterColour);
  out += ",\"startX\":";
  Number(out, info.startX);
  out += ",\"distanceScale\":";
  char scale[32];
  // Number would cut the scale to hundredths, 1.234 to 1.23, and an error in a multiplier grows
  // with distance.
  std::snprintf(scale, sizeof scale, "%.6g", static_cast<double>(info.distanceScale));
  out += scale;
  out += ",\"blocks\":[";
  bool firstBlock = true;
  for (const Laid& l : _blocks) {
    // A block starting exactly at untilX is left out; one starting before it is written whole,
    // even if it reaches past.
    if (l.at.x >= untilX) continue;
    const BlockSpec& s = *l.data;
    if (!firstBlock) out += ',';
    firstBlock = false;
    out += "{\"name\":";
    Name(out, s.name);
    out += ",\"x\":";
    Number(out, l.at.x);
    out += ",\"y\":";
    Number(out, l.at.y);
    out += ",\"width\":";
    Number(out, s.xSize);
    out += ",\"parts\":[";
    bool firstPart = true;
    for (const BlockPart& p : s.parts) {
      // The perch drops away as the run starts: it is no part of the course.
      if (p.perch) continue;
      // Skipped perches make the index useless here, so the flag tracks whether a part has been
      // written.
      if (!firstPart) out += ',';
      firstPart = false;
      out += "{\"kind\":\"";
      out += KindOf(p);
      out += "\",\"colour\":";
      Colour(out, p.colour);
      if (p.shape == BlockPart::Shape::Circle) {
        out += ",\"circle\":[";
        Number(out, p.centre.x);
        out += ',';
        Number(out, p.centre.y);
        out += ',';
        Number(out, p.radius);
        out += ']';
      } else {
        out += ",\"points\":[";
        for (size_t i = 0; i < p.points.size(); ++i) {
          if (i) out += ',';
          Point(out, p.points[i]);
        }
        out += ']';
      }
      out += '}';
    }
    out += "],\"diamonds\":[";
    for (size_t i = 0; i < s.diamonds.size(); ++i) {
      if (i) out += ',';
      Point(out, s.diamonds[i]);
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

}  // namespace qm
