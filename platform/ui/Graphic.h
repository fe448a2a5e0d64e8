#pragma once
// Base of the visible UI elements: a colour, whether the pointer can hit it,
// and its drawing. Needs a RectTransform on the same object.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class RectTransform;
class RenderDevice;
class UiDrawContext;

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  // Set by a Button that targets this graphic: multiplies the colour.
  Color crossTint = Color::white();

  RectTransform* rectTransform() const;

  // Draws the element; `alpha` is the product of the enclosing groups' alphas.
  virtual void DrawUi(UiDrawContext& ctx, float alpha) = 0;
  // Whether a screen point hits it (inside its rectangle by default).
  virtual bool HitTest(Vector2 screenPoint) const;

 private:
  mutable RectTransform* _rect = nullptr;
};

}  // namespace qm
