#include "game/player/HookTargetIndicator.h"

#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace qm {

void HookTargetIndicator::Start() { _camera = Camera::main(scene()); }

void HookTargetIndicator::SetWorldPos(Vector3 wp) {
  // Shown before its first frame the reticle has not started yet: find the camera now.
  if (!_camera) _camera = Camera::main(scene());
  if (!_camera || !rect) return;
  const Vector3 sp = _camera->WorldToScreenPoint(wp);
  // Placing the pivot at the screen point keeps the reticle over its target
  // whatever the canvas scale; on an unscaled canvas anchored bottom-left this
  // is the anchored position (sp.x, sp.y).
  rect->SetPosition({sp.x, sp.y, 0.0f});
}

}  // namespace qm
