#pragma once
// Scales a canvas from a reference resolution to the screen: the scale is a
// blend (in log space) between width/width and height/height.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class CanvasScaler : public Component {
 public:
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0.5f;  // 0: match width, 1: match height

  // Canvas units to screen pixels for a screen of this size.
  float ScaleFactorFor(Vector2 screen) const;
  float scaleFactor() const;
};

}  // namespace qm
