#include "game/level/Diamond.h"

#include "game/player/PlayerController2D.h"
#include "game/player/PlayerHost.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace qm {

void Diamond::OnSpawn() {
  if (meshRender) meshRender->SetEnabled(true);
}

void Diamond::OnTriggerEnter2D(Collider2D& other) {
  SceneObject& o = other.gameObject();
  if (!o.CompareTag("Player")) return;
  auto* player = o.GetComponent<PlayerController2D>();
  if (!player) return;
  if (player->game && player->game->IsGameOver()) return;
  // Already picked up on this loan: the diamond stays in place, hidden, with
  // its trigger live, and swinging back through it must not pay again.
  if (meshRender && !meshRender->enabled()) return;
  player->OnCollectDiamond();
  if (meshRender) meshRender->SetEnabled(false);
  if (sparkles) sparkles->Play(true);
}

}  // namespace qm
