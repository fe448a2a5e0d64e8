#pragma once
// The posed avatar on the shop's room picture: a horizontal drag spins it,
// and a while after the drag it turns back smoothly, the shorter way, to its
// rest orientation (one for the outfits, one for the backpacks).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEventData.h"

namespace qm {

class BackpackParent;

class ChangingRoomView : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  float resetViewAfterSeconds = 1.0f;
  Transform* spinTransform = nullptr;
  float spinScale = 0.5f;  // degrees per pixel of horizontal drag
  float startYRot = -187.834f;
  float startYRotBackpack = -187.834f;
  BackpackParent* backpackParent = nullptr;

  void Setup();
  void ResetViewNow();
  void SetBackpackView(bool on);
  void SetBackpackVisible(bool visible);

  bool isDragging() const { return _isDragging; }
  bool isResetting() const { return _isResetting; }
  bool backpackView() const { return _backpackView; }
  // The yaw the view settles at, degrees.
  float settleYaw() const { return _currentSettleRot.eulerAngles().y; }

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void Update() override;
  int executionOrder() const override;

 private:
  Routine ResetViewSmooth();

  bool _isDragging = false;
  Quaternion _startRotation;
  Quaternion _startRotationBackpack;
  float _resetVelocity = 0;
  Quaternion _currentSettleRot;
  bool _isResetting = false;
  bool _quickRot = false;
  bool _backpackView = false;
};

}  // namespace qm
