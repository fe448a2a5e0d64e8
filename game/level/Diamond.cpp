#include "game/level/Diamond.h"

#include "game/player/PlayerController2D.h"
#include "game/player/PlayerHost.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace qm {

void Diamond::OnSpawn() {
  if (meshRender) meshRender->SetEnabled(true);
  if (popRender) popRender->SetEnabled(false);
  _popLeft = 0;
}

void Diamond::Update() {
  if (_popLeft <= 0 || !popRender) return;
  _popLeft -= scene().time().deltaTime();
  if (_popLeft <= 0) {
    popRender->SetEnabled(false);
    return;
  }
  // Swells fast at first, then eases out as it goes.
  const float t = 1.0f - _popLeft / popSeconds;
  const float s = 1.0f + (popScale - 1.0f) * (1.0f - (1.0f - t) * (1.0f - t));
  popRender->transform().SetLocalScale({s, s, s});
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
  if (popRender) {
    popRender->SetEnabled(true);
    popRender->transform().SetLocalScale({1, 1, 1});
    _popLeft = popSeconds;
  }
}

}  // namespace qm
