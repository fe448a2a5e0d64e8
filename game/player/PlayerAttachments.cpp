#include "game/player/PlayerAttachments.h"

#include "game/ExecutionOrder.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Renderer.h"

namespace qm {

int PlayerAttachments::executionOrder() const { return ExecutionOrder::PlayerAttachments; }

void PlayerAttachments::DisableAll() {
  for (Attachment* a : pieces)
    if (a) a->gameObject().SetActive(false);
}

void Attachment::SetZappedAppearance(bool zapped) {
  if (!zappedMaterial) return;
  if (_normal.size() != renderers.size()) {
    _normal.clear();
    for (Renderer* r : renderers) _normal.push_back(r ? r->sharedMaterialPtr() : nullptr);
  }
  for (size_t i = 0; i < renderers.size(); ++i)
    if (renderers[i]) renderers[i]->SetSharedMaterial(zapped ? zappedMaterial : _normal[i]);
}

}  // namespace qm
