/*
 * Turns pointer events into clicks and, each frame, tints a graphic to match the button's state;
 * both go through the same interactability test, so a button that looks disabled also refuses
 * clicks.
 */
#include "platform/ui/Button.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace qm {

bool Button::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  // Starts at the button's own object and climbs to the root: one blocking group anywhere is
  // enough, and a nearer interactable group does not override it.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  if (clickObserver) clickObserver(*this);
  onClick.Invoke();
  return true;
}

Graphic* Button::target() const { return targetGraphic ? targetGraphic : GetComponent<Graphic>(); }

Color Button::currentTint() const {
  if (!IsInteractable()) return disabledColor;
  return _pressed ? pressedColor : normalColor;
}

void Button::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) _pressed = true;
}

void Button::OnPointerUp(PointerEventData&) { _pressed = false; }

void Button::OnPointerClick(PointerEventData&) { Click(); }

void Button::OnDisable() {
  // Otherwise a button disabled while held would come back looking pressed.
  _pressed = false;
  if (Graphic* g = target()) g->crossTint = Color::white();
}

void Button::LateUpdate() {
  if (Graphic* g = target()) g->crossTint = currentTint();
}

}  // namespace qm
