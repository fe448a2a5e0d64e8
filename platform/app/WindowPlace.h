#pragma once
// Where the window opens from the place the player left it in (window.txt,
// "x y width height" of the window's own area): read strictly, and fitted
// into the usable area of the display it is mostly on, so that a place kept
// on another display layout, or a damaged file, never opens a window hanging
// off the screen or larger than it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct WindowPlace {
  int64_t x = 0, y = 0, w = 0, h = 0;

  // Four plain whole numbers, a place within a million pixels of the origin
  // and a size of 1 to a million; otherwise none, with the reason.
  static std::optional<WindowPlace> Parse(const std::string& text, std::string& why);
  // The place fitted into the usable bounds of the display it overlaps most:
  // shrunk (keeping its shape) when larger, moved in when hanging off. None
  // when it overlaps no display at all.
  static std::optional<WindowPlace> FitInto(const WindowPlace& p, const std::vector<WindowPlace>& displays);
};

}  // namespace qm
