/*
 * Measures quiet time on the unscaled clock, so a stopped time scale doesn't hold it up, and sets
 * the renderer's frame interval.
 */
#include "game/flow/IdleDrawRate.h"

#include "game/flow/GameController.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderSystem.h"

namespace qm {

void IdleDrawRate::Update() {
  RenderSystem* rs = RenderSystem::Find(scene());
  if (!rs) return;
  const double now = scene().time().unscaledTimeAsDouble();
  // The first update counts as activity, so the quiet period starts there.
  if (Input::anyThisFrame() || (game && game->IsPlaying()) || !_started) _lastActive = now;
  _started = true;
  rs->frameInterval = now - _lastActive >= quietSeconds ? idleInterval : 1;
}

void IdleDrawRate::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Find(scene())) rs->frameInterval = 1;
}

}  // namespace qm
