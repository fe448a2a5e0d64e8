#include "game/flow/CharacterView.h"

#include <algorithm>
#include <cmath>

#include "game/ExecutionOrder.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

namespace qm {

namespace {

// The window's rectangle in screen pixels (origin bottom-left).
bool WindowRect(RawImage* image, Rect& out) {
  if (!image) return false;
  auto* rt = image->gameObject().GetComponent<RectTransform>();
  if (!rt) return false;
  out = rt->worldRect();
  return out.width > 0 && out.height > 0;
}

}  // namespace

void CharacterView::Crop() {
  if (image) image->uvRect = {0, 0, 1, 1};
}

int RoomViewpoint::executionOrder() const { return ExecutionOrder::RoomViewpoint; }

void RoomViewpoint::Frame() {
  Rect r;
  RawImage* window = nullptr;
  for (RawImage* w : windows)
    if (w && w->gameObject().activeInHierarchy()) {
      window = w;
      break;
    }
  if (!subject || !WindowRect(window, r)) return;
  const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  // Far enough for the subject to fill its share of the picture's height,
  // or of its width when the picture is taller than wide.
  const float aspect = r.width / r.height;
  const float distance = subjectHeight / (2.0f * fill * tanHalf * std::min(1.0f, aspect));
  const Quaternion turn = Quaternion::Euler(pitch, yaw, 0);
  transform().SetPositionAndRotation(subject->position() + aimOffset - turn * Vector3{0, 0, distance}, turn);
}

}  // namespace qm
