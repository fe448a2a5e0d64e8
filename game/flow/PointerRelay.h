#pragma once
// Hands the catcher widget's pointer events to the touch catcher, so that a
// press anywhere but on a widget is the game's one input. While an ad is on
// screen no press reaches the game, and what was held is let go.

#include "platform/core/Component.h"
#include "platform/ui/PointerEventData.h"

namespace qm {

class AdManager;
class TouchCatcher;

class PointerRelay : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  // Editor-set.
  TouchCatcher* catcher = nullptr;
  AdManager* ads = nullptr;

  void Update() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

 private:
  bool AdShowing() const;
};

}  // namespace qm
