#pragma once

#include <functional>
// A pressable widget: a click (down and up on it, without dragging away)
// raises onClick while it is interactable. Its target graphic is tinted
// while pressed or disabled.

#include "platform/core/Component.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UiEvent.h"

namespace qm {

class Graphic;

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  UiEvent<> onClick;
  // Hears every click of every button, before its handlers (input recording).
  static inline std::function<void(Button&)> clickObserver;
  bool interactable = true;
  Graphic* targetGraphic = nullptr;  // the image it tints; defaults to the Graphic on its object
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Interactable here and in every enclosing canvas group, and live.
  bool IsInteractable() const;
  bool pressed() const { return _pressed; }
  // Raises onClick as a tap would; false (nothing raised) when not interactable.
  bool Click();

  // Tint the target graphic gets now: its colour times this.
  Color currentTint() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  Graphic* target() const;
  bool _pressed = false;
};

}  // namespace qm
