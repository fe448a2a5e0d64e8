#pragma once
// A UI picture: a sprite (or a plain rectangle without one) tinted by its
// colour, stretched, nine-sliced, or filled partly (horizontal, vertical or
// radial) by its fill amount.

#include <memory>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace qm {

struct Rect;
struct TextureRef;

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial360: 0 bottom, 1 right, 2 top, 3 left.
  using FillOrigin = int;

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = 0;
  float fillAmount = 1.0f;  // 0..1
  bool fillClockwise = true;
  bool preserveAspect = false;

  void DrawUi(UiDrawContext& ctx, float alpha) override;

 private:
  void DrawRadialFill(UiDrawContext& ctx, const Rect& r, const Matrix4x4& m, TextureRef tex, Color c, float fill) const;
};

}  // namespace qm
