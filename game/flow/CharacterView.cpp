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
  Rect r;
  const float w = static_cast<float>(std::max(1, Screen::width())), h = static_cast<float>(std::max(1, Screen::height()));
  if (!WindowRect(image, r)) return;
  image->uvRect = {r.x / w, r.y / h, r.width / w, r.height / h};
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
  const float w = static_cast<float>(std::max(1, Screen::width())), h = static_cast<float>(std::max(1, Screen::height()));
  const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  // Far enough for the subject to fill its share of the window's height.
  const float distance = subjectHeight * h / (2.0f * fill * r.height * tanHalf);
  // Where the window's centre is on the screen, from -1 to 1 each way.
  const float nx = (r.x + r.width * 0.5f) / w * 2 - 1, ny = (r.y + r.height * 0.5f) / h * 2 - 1;
  const Vector3 aim = subject->position() + aimOffset;
  const Vector3 view{nx * distance * tanHalf * (w / h), ny * distance * tanHalf, distance};
  transform().SetPositionAndRotation(aim - view, Quaternion::identity());
}

}  // namespace qm
