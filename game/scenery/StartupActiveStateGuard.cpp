/*
 * Awake switches the first list on and then the second off, so an object in both ends up inactive.
 */
#include "game/scenery/StartupActiveStateGuard.h"

#include "platform/core/SceneObject.h"

namespace qm {

void StartupActiveStateGuard::Awake() {
  for (SceneObject* o : ShouldBeActive)
    if (o && !o->activeSelf()) o->SetActive(true);
  for (SceneObject* o : ShouldBeInactive)
    if (o && o->activeSelf()) o->SetActive(false);
}

}  // namespace qm
