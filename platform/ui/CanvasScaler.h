#pragma once
// Scales a canvas from a reference resolution to the screen: either a blend
// (in log space) between width/width and height/height, or "expand": the
// smaller of the two, so the whole reference area fits on any screen shape
// and the canvas grows along the longer side.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class CanvasScaler : public Component {
 public:
  Vector2 referenceResolution{1080, 1920};
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.5f;  // 0: match width, 1: match height

  // Canvas units to screen pixels for a screen of this size.
  float ScaleFactorFor(Vector2 screen) const;
  float scaleFactor() const;
};

}  // namespace qm
