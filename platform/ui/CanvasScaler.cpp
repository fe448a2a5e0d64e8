/*
 * Turns a screen size into one factor from canvas units to pixels.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"

namespace qm {

float CanvasScaler::ScaleFactorFor(Vector2 screen) const {
  // Sizes of zero or less would divide by zero or leave the domain of log2.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  if (screenMatchMode == ScreenMatchMode::Expand)
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  // In logarithms opposite ratios cancel: twice the reference width and half its height give 1 and
  // -1, so a match of 0.5 yields exp2(0) = 1, where a plain average would give 1.25.
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

float CanvasScaler::scaleFactor() const {
  return ScaleFactorFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

}  // namespace qm
