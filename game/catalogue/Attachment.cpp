/*
 * Swaps a piece's renderer between its own materials and the zapped one, restoring from a snapshot
 * that is taken once, before the first swap.
 */
#include "game/catalogue/Attachment.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Renderer.h"

namespace qm {

void Attachment::TakeSnapshot() {
  _snapshotTaken = true;
  _rend = gameObject().GetComponentInChildren<Renderer>(true);
  _snapshotMaterials = _rend ? _rend->sharedMaterials() : std::vector<std::shared_ptr<Material>>{};
}

void Attachment::SetZappedAppearance(bool zapped) {
  // Without this, a zap before Start would let Start record the zapped material as the piece's
  // own.
  if (!_snapshotTaken) TakeSnapshot();
  if (!_rend) return;
  _scratch = _rend->sharedMaterials();
  for (size_t i = 0; i < _scratch.size(); ++i) {
    if (zapped)
      _scratch[i] = zappedMaterial;
    else if (i < _snapshotMaterials.size())
      _scratch[i] = _snapshotMaterials[i];
  }
  _rend->SetSharedMaterials(_scratch);
}

}  // namespace qm
