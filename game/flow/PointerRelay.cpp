/*
 * Gates presses on the ad state, and lets go of held ones every frame an ad shows.
 */
#include "game/flow/PointerRelay.h"

#include "game/player/TouchCatcher.h"
#include "game/services/AdManager.h"

namespace qm {

bool PointerRelay::AdShowing() const { return ads && ads->IsCurrentlyShowingAd(); }

void PointerRelay::Update() {
  if (AdShowing() && catcher) catcher->ReleaseAll();
}

void PointerRelay::OnPointerDown(PointerEventData& e) {
  if (AdShowing()) return;
  if (catcher) catcher->OnPointerDown(e.pointerId);
}

// Releases pass even during an ad, so no press stays held.
void PointerRelay::OnPointerUp(PointerEventData& e) {
  if (catcher) catcher->OnPointerUp(e.pointerId);
}

}  // namespace qm
