/*
 * Works out from the safe area alone what share of the height lies below it, and scales that to
 * layout units.
 */
#include "game/scenery/NotchControl.h"

#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace qm {

void NotchControl::Start() {
  if (!notchRect) return;
  const Screen::Rect safe = Screen::safeArea();
  auto* scaler = gameObject().GetComponentInParent<CanvasScaler>();
  const float reference = scaler ? scaler->referenceResolution.y : 1920.0f;
  const float whole = safe.height + safe.y;
  // With safe.height 2200 and safe.y 100, the share is 1 - 2200/2300, about 0.043, or 83 of 1920.
  const float share = whole > 0 ? 1.0f - safe.height / whole : 0.0f;
  notchRect->sizeDelta = {100.0f, reference * share};
}

}  // namespace qm
