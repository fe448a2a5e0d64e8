/*
 * Spins the avatar by drag and eases it back to the current rest yaw. Update starts
 * ResetViewSmooth when nobody drags and the yaw is more than half a degree off; _isResetting keeps
 * it from starting a second one. SetBackpackView changes the rest yaw and raises _quickRot, which
 * ends a running return and lets the next one skip its delay.
 */
#include "game/meta/ChangingRoomView.h"

#include <algorithm>
#include <cmath>

#include "game/ExecutionOrder.h"
#include "game/player/PlayerAttachments.h"
#include "game/player/Util.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SmoothDamp.h"
#include "platform/core/StepScheduler.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace qm {

namespace {

// Brings a yaw into 0 to 360, so -187.834 becomes 172.166.
float Yaw360(const Quaternion& q) {
  float y = std::fmod(q.eulerAngles().y, 360.0f);
  return y < 0 ? y + 360.0f : y;
}

bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-30f * 8);
}

}  // namespace

int ChangingRoomView::executionOrder() const { return ExecutionOrder::ChangingRoomView; }

// Call this before SetBackpackView, which uses the two rotations worked out here; a later change
// to either start yaw reaches it after another Setup.
void ChangingRoomView::Setup() {
  _startRotation = Quaternion::Euler(0, startYRot, 0);
  _startRotationBackpack = Quaternion::Euler(0, startYRotBackpack, 0);
  if (spinTransform) spinTransform->SetLocalRotation(_startRotation);
  _currentSettleRot = _startRotation;
}

void ChangingRoomView::ResetViewNow() {
  _backpackView = false;
  _currentSettleRot = Quaternion::Euler(0, startYRot, 0);
  if (spinTransform) spinTransform->SetLocalRotation(_currentSettleRot);
  _resetVelocity = 0;
}

void ChangingRoomView::SetBackpackView(bool on) {
  if (on == _backpackView) return;
  _backpackView = on;
  _currentSettleRot = on ? _startRotationBackpack : _startRotation;
  _quickRot = true;
}

void ChangingRoomView::SetBackpackVisible(bool visible) {
  if (!backpackParent) return;
  if (backpackParent->backpack) backpackParent->backpack->SetActive(visible);
  if (backpackParent->hook) backpackParent->hook->SetActive(visible);
}

void ChangingRoomView::OnBeginDrag(PointerEventData&) { _isDragging = true; }
void ChangingRoomView::OnEndDrag(PointerEventData&) { _isDragging = false; }

void ChangingRoomView::OnDrag(PointerEventData& e) {
  if (!spinTransform) return;
  // The minus sign turns the avatar against the sign of the drag: 100 pixels at 0.5 is -50
  // degrees.
  spinTransform->SetLocalRotation(spinTransform->localRotation() * Quaternion::Euler(0, -spinScale * e.delta.x, 0));
}

void ChangingRoomView::Update() {
  if (_isResetting || _isDragging || !spinTransform) return;
  if (std::fabs(Yaw360(spinTransform->localRotation()) - Yaw360(_currentSettleRot)) > 0.5f) {
    _isResetting = true;
    scene().scheduler().Run(ResetViewSmooth());
  }
}

Routine ChangingRoomView::ResetViewSmooth() {
  float current = Yaw360(spinTransform->localRotation());
  // The target may lie outside 0 to 360. From 350 to a rest of 10, a turn of +20 gives 370, so the
  // damping runs straight through the wrap.
  const float target = current + Util::ShortestRotate(current, Yaw360(_currentSettleRot));
  const float startAt = scene().time().time() + (_quickRot ? 0.0f : resetViewAfterSeconds);
  _quickRot = false;
  _resetVelocity = 0;
  for (bool first = true;; first = false) {
    // A drag or a change of view ends the return here. _quickRot is left set in that case, for the
    // routine that Update starts next.
    if (!first && (_quickRot || _isDragging || Approximately(current, target))) {
      _isResetting = false;
      co_return;
    }
    if (scene().time().time() > startAt) {
      current = SmoothDamp(current, target, _resetVelocity, 0.15f, scene().time().deltaTime());
      const Vector3 world = spinTransform->eulerAngles();
      spinTransform->SetLocalRotation(Quaternion::Euler(world.x, current, world.z));
    }
    co_await NextStep{};
  }
}

}  // namespace qm
