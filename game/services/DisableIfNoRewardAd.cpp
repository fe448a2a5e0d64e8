/*
 * Applies its lists in a fixed order each frame, availability first and the ad on screen second,
 * so the later list decides for an object in both.
 */
#include "game/services/DisableIfNoRewardAd.h"

#include "game/services/AdManager.h"
#include "platform/core/SceneObject.h"

namespace qm {

namespace {
// Calls SetActive only where the object's own state differs, so steady frames switch nothing.
void SetAll(const std::vector<SceneObject*>& objects, bool on) {
  for (SceneObject* o : objects)
    if (o && o->activeSelf() != on) o->SetActive(on);
}
}  // namespace

void DisableIfNoRewardAd::Start() { Require(adManager, "adManager"); }

void DisableIfNoRewardAd::Update() {
  const bool available = adManager->IsRewardVideoAvailable();
  SetAll(enableIfRewardUnAvailable, !available);
  SetAll(disableIfRewardUnAvailable, available);
  if (adManager->IsCurrentlyShowingAd()) {
    SetAll(enableIfAdPlaying, true);
    SetAll(disableIfAdPlaying, false);
  } else {
    // Nothing is switched on here: this component brings back what an ad hid only through the
    // availability lists.
    SetAll(disableIfAdNotPlaying, false);
  }
}

}  // namespace qm
