/*
 * Keeps the accept switch, the play button and the stored consent in step, and leaves the screen
 * only once the settings hold a yes.
 */
#include "game/services/GdprUi.h"

#include "game/progress/SavedSettings.h"
#include "game/services/ServicesHost.h"
#include "game/services/ToggleController.h"
#include "platform/services/AppControl.h"
#include "platform/services/Services.h"

namespace qm {

void GdprUi::OnEnable() {
  // Starts at 1, so the 20th switch brings it to 21, EraseAtToggleCount; showing the screen again
  // starts the count over.
  _toggleCount = 1;
  const bool accepted = settings && settings->GdprAccept();
  if (anim) anim->SetBool(PlayEnabled, accepted);
  if (acceptToggle) acceptToggle->SetStatus(accepted);
}

void GdprUi::OnToggleAccept() {
  ++_toggleCount;
  if (_toggleCount >= EraseAtToggleCount) {
    Require(services, "services");
    services->EraseAllPreferences();
    AppControl::Quit();
  }
  if (!settings || !acceptToggle) return;
  settings->SetGdprAccept(acceptToggle->isOn);
  if (anim) anim->SetBool(PlayEnabled, settings->GdprAccept());
}

void GdprUi::OnPlayClicked() {
  if (!settings || !settings->GdprAccept()) return;
  if (anim) anim->SetBool(PlayEnabled, false);
  if (gameState) gameState->HideGdpr();
}

}  // namespace qm
