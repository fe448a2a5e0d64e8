/*
 * Draws the physics state as debug lines whenever OnAnimate runs, handing both worlds one shared
 * callback that places their 2D lines on the z = 0 plane.
 */
#include "app/PhysicsDebugOverlay.h"

#include "game/scenery/ShowPlaneXz.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/RagdollWorld.h"
#include "platform/render/DebugDraw.h"

namespace qm {

void PhysicsDebugOverlay::Attach(Scene& scene) {
  // A second call leaves the overlay that is already there, so nothing gets drawn twice.
  if (scene.GetSystem<PhysicsDebugOverlay>()) return;
  scene.AddSystem<PhysicsDebugOverlay>()._scene = &scene;
}

void PhysicsDebugOverlay::OnAnimate() {
  // Drawn over everything; the picture plane of the course.
  constexpr float kZ = 0.0f;
  auto line = [](Vector2 a, Vector2 b, Color c) { DebugDraw::Line({a.x, a.y, kZ}, {b.x, b.y, kZ}, c, 1.5f); };
  if (auto* w = _scene->GetSystem<PhysicsWorld2D>()) w->DebugGeometry(line);
  if (auto* r = _scene->GetSystem<RagdollWorld>()) r->DebugGeometry(line);
  for (const ShowPlaneXz* plane : ShowPlaneXz::live()) plane->DrawDebug();
}

}  // namespace qm
