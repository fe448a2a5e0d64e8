#include "game/player/PlayerAttachments.h"

#include "game/ExecutionOrder.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace qm {

int PlayerAttachments::executionOrder() const { return ExecutionOrder::PlayerAttachments; }

SceneObject* PlayerAttachments::piece(AttachmentType t) const {
  const auto i = static_cast<int32_t>(t);
  return i >= 0 && i < kAttachmentTypeCount ? pieces[static_cast<size_t>(i)] : nullptr;
}

void PlayerAttachments::Start() {
  if (const PlayerAttachments* source = authoritativeLocalTransformSource) {
    // Positions, then scales, then rotations, piece by piece of the same kind.
    auto each = [&](auto&& copy) {
      for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i] && source->pieces[i]) copy(pieces[i]->transform(), source->pieces[i]->transform());
    };
    each([](Transform& to, const Transform& from) { to.SetLocalPosition(from.localPosition()); });
    each([](Transform& to, const Transform& from) { to.SetLocalScale(from.localScale()); });
    each([](Transform& to, const Transform& from) { to.SetLocalRotation(from.localRotation()); });
  }
  DisableAll();
}

void PlayerAttachments::DisableAll() {
  for (SceneObject* p : pieces)
    if (p) p->SetActive(false);
}

std::vector<Attachment*> PlayerAttachments::EnableAttachments(std::span<const AttachmentType> types) {
  std::vector<Attachment*> out;
  EnableAttachments(types, out);
  return out;
}

void PlayerAttachments::EnableAttachments(std::span<const AttachmentType> types, std::vector<Attachment*>& out) {
  out.clear();
  DisableAll();
  for (AttachmentType t : types) {
    SceneObject* p = piece(t);
    if (!p) continue;
    p->SetActive(true);
    out.push_back(p->GetComponent<Attachment>());
  }
}

}  // namespace qm
