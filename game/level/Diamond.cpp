#include "game/level/Diamond.h"

#include "platform/render/Renderer.h"

namespace qm {

void Diamond::OnSpawn() {
  if (meshRender) meshRender->SetEnabled(true);
}

void Diamond::OnTriggerEnter2D(Collider2D&) {}

}  // namespace qm
