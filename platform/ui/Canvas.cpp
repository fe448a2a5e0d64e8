/*
 * Links a canvas to its RectTransform, which covers the screen through the `_canvas` pointer set
 * in Awake, and to the scene's UiSystem, where it is registered from OnEnable to OnDisable.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace qm {

float Canvas::scaleFactor() const {
  const CanvasScaler* s = GetComponent<CanvasScaler>();
  float f = s ? s->scaleFactor() : 1.0f;
  // A factor of zero or less becomes 1, because RectTransform::Apply divides the screen size by
  // it.
  return f > 0 ? f : 1.0f;
}

void Canvas::Awake() {
  RectTransform* rt = GetComponent<RectTransform>();
  if (!rt) rt = &gameObject().AddComponent<RectTransform>();
  rt->_canvas = this;
}

void Canvas::OnEnable() { UiSystem::Ensure(scene()).Register(this); }

void Canvas::OnDisable() {
  if (auto* ui = UiSystem::Find(scene())) ui->Unregister(this);
}

}  // namespace qm
