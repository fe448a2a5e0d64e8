#pragma once
// The costume pieces already placed on a character model (one per attachment
// kind, each on its bone with an Attachment), switched on and off by the
// dressing; and the pack anchor on the model's back.

#include <array>
#include <span>
#include <vector>

#include "game/catalogue/Attachment.h"
#include "game/catalogue/AttachmentType.h"
#include "platform/core/Component.h"

namespace qm {

class PlayerAttachments : public Component {
 public:
  using AttachmentType = qm::AttachmentType;

  // The pieces by kind (the model's hair, helmets, bracelets, holsters ...).
  std::array<SceneObject*, kAttachmentTypeCount> pieces{};
  // Another model's pieces whose hand-tuned placement this model copies at start.
  PlayerAttachments* authoritativeLocalTransformSource = nullptr;

  SceneObject* piece(AttachmentType t) const;

  void Start() override;
  int executionOrder() const override;
  void DisableAll();
  // Switches on exactly the given pieces and returns their Attachments in
  // order (a kind given twice is listed twice; unknown values are skipped).
  std::vector<Attachment*> EnableAttachments(std::span<const AttachmentType> types);
  // The same into `out`, reusing its storage.
  void EnableAttachments(std::span<const AttachmentType> types, std::vector<Attachment*>& out);
};

class BackpackParent : public Component {
 public:
  SceneObject* backpack = nullptr;  // the pack dressed under this anchor
  SceneObject* hook = nullptr;      // the grappling hook resting on the pack
};

}  // namespace qm
