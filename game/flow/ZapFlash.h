#pragma once
// The white flash over the screen when the player is electrocuted: at its
// brightest on the zap, gone after `seconds`. The image is hidden between
// flashes, so it costs nothing then.

#include <functional>

#include "platform/core/Component.h"

namespace qm {

class GameController;
class Image;

class ZapFlash : public Component {
 public:
  GameController* game = nullptr;  // required, as is image
  Image* image = nullptr;
  float seconds = 0.35f;
  float peakAlpha = 0.8f;
  // With reduceMotion answering true the flash peaks at reducedAlpha instead.
  float reducedAlpha = 0.25f;
  std::function<bool()> reduceMotion;

  void Start() override;
  void Update() override;

 private:
  bool _wasZapped = false;
  float _t = -1;  // time since the zap; below 0 when not flashing
};

}  // namespace qm
