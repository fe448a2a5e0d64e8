#include "game/services/ToggleController.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace qm {

void ToggleController::Awake() {
  _handleSize = handleTransform ? handleTransform->rect().width : 0.0f;
  const float track = toggle ? toggle->rect().width : 0.0f;
  _onPosX = track * 0.5f - _handleSize * 0.5f - handleOffset;
  _offPosX = -_onPosX;
}

void ToggleController::Start() {
  PlaceHandle(isOn ? _onPosX : _offPosX);
  ShowOffBackground(!isOn);
}

void ToggleController::ShowOffBackground(bool show) {
  if (toggleBgImageOff) toggleBgImageOff->gameObject().SetActive(show);
}

void ToggleController::PlaceHandle(float x) {
  if (handleTransform) handleTransform->anchoredPosition = {x, 0};
}

// A press while the handle is still moving has no further effect: one
// switch per animation, however fast the taps come.
void ToggleController::Switching() { _switching = true; }

void ToggleController::SetStatus(bool status) {
  _switching = false;
  _t = 0;
  ShowOffBackground(!status);
  PlaceHandle(status ? _onPosX : _offPosX);
  isOn = status;
}

void ToggleController::Update() {
  if (!_switching) return;
  float from, to;
  if (isOn) {
    ShowOffBackground(true);
    from = _onPosX;
    to = _offPosX;
  } else {
    ShowOffBackground(false);
    from = _offPosX;
    to = _onPosX;
  }
  _t += speed * scene().time().deltaTime();
  PlaceHandle(from + (to - from) * std::min(_t, 1.0f));
  if (_t > 1.0f) {
    _switching = false;
    _t = 0;
    isOn = !isOn;
    // A listener may add or remove listeners; run the ones present now.
    auto listeners = toggleCallback;
    for (auto& l : listeners)
      if (l) l();
  }
}

}  // namespace qm
