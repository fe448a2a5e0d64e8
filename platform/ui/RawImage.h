#pragma once
// Shows a render texture (what a camera drew) through a UV rectangle.

#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace qm {

class RenderTexture;

class RawImage : public Graphic {
 public:
  RenderTexture* texture = nullptr;
  Rect uvRect{0, 0, 1, 1};  // origin bottom-left of the texture

  void DrawUi(UiDrawContext& ctx, float alpha) override;
};

}  // namespace qm
