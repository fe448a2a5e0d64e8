/*
 * Reads a saved rectangle and fits it to the displays at hand. Parse checks form and range, so its
 * result may still lie off the screen; FitInto then picks a display and returns a rectangle wholly
 * inside it. Both depend on their arguments alone and answer nullopt, not a default, on failure.
 */
#include "platform/app/WindowPlace.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace qm {

namespace {
constexpr int64_t kFar = 1000000;

bool PlainInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  // Refuses an empty word and a lone minus; the length cap keeps strtoll from overflowing.
  if (i == s.size() || s.size() > 12) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}
}  // namespace

std::optional<WindowPlace> WindowPlace::Parse(const std::string& text, std::string& why) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w && words.size() < 5;) words.push_back(w);
  if (words.size() != 4) {
    why = "not four numbers \"x y width height\"";
    return std::nullopt;
  }
  WindowPlace p;
  if (!PlainInt(words[0], -kFar, kFar, p.x) || !PlainInt(words[1], -kFar, kFar, p.y)) {
    why = "the place is not two whole numbers within " + std::to_string(kFar) + " pixels";
    return std::nullopt;
  }
  if (!PlainInt(words[2], 1, kFar, p.w) || !PlainInt(words[3], 1, kFar, p.h)) {
    why = "the size is not two whole numbers from 1 to " + std::to_string(kFar);
    return std::nullopt;
  }
  return p;
}

std::optional<WindowPlace> WindowPlace::FitInto(const WindowPlace& p, const std::vector<WindowPlace>& displays) {
  const WindowPlace* best = nullptr;
  int64_t bestArea = 0;
  for (const WindowPlace& d : displays) {
    const int64_t ow = std::min(p.x + p.w, d.x + d.w) - std::max(p.x, d.x);
    const int64_t oh = std::min(p.y + p.h, d.y + d.h) - std::max(p.y, d.y);
    if (ow <= 0 || oh <= 0 || d.w <= 0 || d.h <= 0) continue;
    // On equal overlap the display listed first wins.
    if (ow * oh > bestArea) {
      bestArea = ow * oh;
      best = &d;
    }
  }
  if (!best) return std::nullopt;
  const WindowPlace& d = *best;
  WindowPlace f = p;
  // Shrunk as a whole, so that the game keeps the shape the player gave it.
  if (f.w > d.w || f.h > d.h) {
    // Compares shapes without dividing: 3000x1000 on 1920x1080 gives 3240000 > 1920000, so the
    // width limits and the height becomes 1000 * 1920 / 3000 = 640.
    if (f.w * d.h > f.h * d.w) {
      f.h = std::max<int64_t>(1, f.h * d.w / f.w);
      f.w = d.w;
    } else {
      f.w = std::max<int64_t>(1, f.w * d.h / f.h);
      f.h = d.h;
    }
  }
  // The shrinking above keeps the upper bound from falling below the lower, which clamp requires.
  f.x = std::clamp(f.x, d.x, d.x + d.w - f.w);
  f.y = std::clamp(f.y, d.y, d.y + d.h - f.h);
  return f;
}

}  // namespace qm
