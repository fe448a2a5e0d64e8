/*
 * Looks up the element's rectangle and tests pointer hits against it.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace qm {

RectTransform* Graphic::rectTransform() const {
  // Only a found rectangle is cached; after a miss the next call looks again, so one added later
  // is still picked up.
  if (!_rect) _rect = GetComponent<RectTransform>();
  return _rect;
}

bool Graphic::HitTest(Vector2 screenPoint) const {
  RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screenPoint);
}

}  // namespace qm
