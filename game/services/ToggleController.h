#pragma once
// An animated on/off switch: a press slides the handle across the track at
// `speed` track lengths per second; when it arrives the state flips and the
// listeners run, once. A press while it moves changes nothing. SetStatus puts the switch in a state at once and
// raises nothing, so showing a screen never writes the settings.

#include <functional>
#include <vector>

#include "platform/core/Component.h"

namespace qm {

class Image;
class RectTransform;

class ToggleController : public Component {
 public:
  // Editor-set.
  bool isOn = false;
  Image* toggleBgImageOff = nullptr;
  RectTransform* toggle = nullptr;
  RectTransform* handleTransform = nullptr;
  float handleOffset = 0;
  float speed = 4.0f;
  // Raised when a switch by the user has finished; isOn holds the new state.
  std::vector<std::function<void()>> toggleCallback;

  void Switching();
  void SetStatus(bool status);
  bool switching() const { return _switching; }
  float onPosX() const { return _onPosX; }
  float offPosX() const { return _offPosX; }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void ShowOffBackground(bool show);
  void PlaceHandle(float x);

  float _handleSize = 0;
  float _onPosX = 0, _offPosX = 0;
  float _t = 0;
  bool _switching = false;
};

}  // namespace qm
