/*
 * Dresses a character model in two ways: costume pieces already on the model are toggled, while
 * packs and hooks are instantiated once and then moved on and off the back anchor. Both take the
 * old outfit off before putting the new one on, so a piece or pack shared by the two ends up
 * active. WearCostume reaches the pieces through EnableAttachments.
 */
#include "game/player/PlayerAttachments.h"

#include "game/ExecutionOrder.h"
#include "game/catalogue/Backpack.h"
#include "game/catalogue/Costume.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

namespace qm {

int PlayerAttachments::executionOrder() const { return ExecutionOrder::PlayerAttachments; }

SceneObject* PlayerAttachments::piece(AttachmentType t) const {
  const auto i = static_cast<int32_t>(t);
  // The range is checked on the signed value, since a negative kind cast to size_t would become a
  // huge index.
  return i >= 0 && i < kAttachmentTypeCount ? pieces[static_cast<size_t>(i)] : nullptr;
}

void PlayerAttachments::Start() {
  if (const PlayerAttachments* source = authoritativeLocalTransformSource) {
    // Positions, then scales, then rotations, piece by piece of the same kind.
    auto each = [&](auto&& copy) {
      // A kind missing from either model is skipped and keeps its own placement.
      for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i] && source->pieces[i]) copy(pieces[i]->transform(), source->pieces[i]->transform());
    };
    each([](Transform& to, const Transform& from) { to.SetLocalPosition(from.localPosition()); });
    each([](Transform& to, const Transform& from) { to.SetLocalScale(from.localScale()); });
    each([](Transform& to, const Transform& from) { to.SetLocalRotation(from.localRotation()); });
  }
  // This also switches off anything enabled earlier, so dressing has to come after Start.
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

void WearCostume(const Costume& costume, Renderer* body, std::span<Renderer* const> suit,
                 std::span<Renderer* const> accent, PlayerAttachments* pieces, std::vector<Attachment*>& out) {
  // A costume without a material leaves the renderers with the one they last wore.
  if (costume.CostumeMaterial) {
    if (body) body->SetSharedMaterial(costume.CostumeMaterial);
    for (Renderer* r : suit)
      if (r) r->SetSharedMaterial(costume.CostumeMaterial);
  }
  if (costume.AccentMaterial)
    for (Renderer* r : accent)
      if (r) r->SetSharedMaterial(costume.AccentMaterial);
  if (pieces) pieces->EnableAttachments(costume.attachments, out);
}

void Park(SceneObject* o) {
  if (!o) return;
  o->transform().SetParent(nullptr, true);
  o->SetActive(false);
}

CarriedBackpack CarryBackpack(Scene& scene, BackpackParent& anchor, const Backpack& b,
                              std::map<std::string, SceneObject*>& packCache,
                              std::map<std::string, SceneObject*>& hookCache) {
  // Parking must come first: when the same backpack is chosen again, the cache returns these very
  // objects, and parking them later would switch off the new pack.
  Park(anchor.backpack);
  Park(anchor.hook);
  auto cached = [&](std::map<std::string, SceneObject*>& cache, const Template& t) -> SceneObject& {
    auto it = cache.find(b.Uid);
    // Pack and hook share the Uid as key, so they need separate caches; with one map the hook
    // lookup would return the pack.
    if (it == cache.end()) it = cache.emplace(b.Uid, &scene.Instantiate(t)).first;
    return *it->second;
  };
  SceneObject& pack = cached(packCache, b.Prefab);
  SceneObject& hook = cached(hookCache, b.HookPrefab);
  Transform& at = anchor.transform();
  pack.transform().SetParent(&at, false);
  anchor.backpack = &pack;
  // Parking kept the world placement by rewriting the local one, so position, rotation and scale
  // are all set afresh on every reuse.
  pack.transform().SetLocalPositionAndRotation(b.packModel.position, b.packModel.localRotation());
  pack.transform().SetLocalScale(b.packModel.scale);
  pack.SetActive(true);
  hook.transform().SetParent(&at, false);
  anchor.hook = &hook;
  // The pack's turn, not the hook's: the hook lies along the pack.
  hook.transform().SetLocalPositionAndRotation(b.visualHookPointLocalPos, b.packModel.localRotation());
  hook.transform().SetLocalScale(b.hookModel.scale);
  hook.SetActive(true);
  return {&pack, &hook};
}

}  // namespace qm
