#pragma once
// The root of a screen-space UI overlay. Its object's RectTransform covers
// the screen (in canvas units, scaled by the object's CanvasScaler if any);
// everything under it is drawn over the cameras' pictures in hierarchy order
// (children over parents, later siblings over earlier ones). Canvases draw in
// order of sortingOrder; a canvas inside another UI tree is simply part of it.

#include "platform/core/Component.h"

namespace qm {

class CanvasScaler;

class Canvas : public Component {
 public:
  int sortingOrder = 0;

  float scaleFactor() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qm
