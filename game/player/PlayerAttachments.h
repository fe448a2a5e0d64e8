#pragma once
// The costume pieces already placed on a character model (one per attachment
// kind, each on its bone with an Attachment), switched on and off by the
// dressing; and the pack anchor on the model's back.

#include <array>
#include <map>
#include <span>
#include <string>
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

class Renderer;
struct Costume;
struct Backpack;

// What dresses a character model: the player's, the shop's avatar, the
// wardrobe's and the pictures' all use these two.
//
// The costume: its material on the body and arms, its accent on the legs,
// exactly its pieces switched on (their Attachments into `out`, reusing its
// storage).
void WearCostume(const Costume& costume, Renderer* body, std::span<Renderer* const> suit,
                 std::span<Renderer* const> accent, PlayerAttachments* pieces, std::vector<Attachment*>& out);
// The backpack: the anchor's pack and hook parked (inactive, at the scene
// root), then `backpack`'s placed under the anchor. Each backpack's instances
// are made once, kept in the two caches by Uid, and reused.
struct CarriedBackpack {
  SceneObject* pack = nullptr;
  SceneObject* hook = nullptr;
};
CarriedBackpack CarryBackpack(Scene& scene, BackpackParent& anchor, const Backpack& backpack,
                              std::map<std::string, SceneObject*>& packCache,
                              std::map<std::string, SceneObject*>& hookCache);
// Takes an object off its parent, keeping its place in the world, and switches it off.
void Park(SceneObject* o);

}  // namespace qm
