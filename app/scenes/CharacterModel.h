#pragma once
// The character model: a figure turned three-quarters towards the camera
// with a face, suit, trousers, hands and shoes; every costume piece on its
// bone (switched off); the pack anchor on its back with the visual hook
// point; the pose rig and the animation controller whose states pose it.
// The game's player, the wardrobe and the shop's avatar are all built here.

#include <memory>
#include <vector>

#include "platform/core/DataFile.h"

namespace qm {

class Scene;
class Transform;
class Material;
class Renderer;
class RagdollLimb;
class PlayerAttachments;
class BackpackParent;
class PuppetRig;
class AnimationController;
class CostumePieces;

struct CharacterModel {
  Transform* model = nullptr;   // what the puppet places and turns
  Transform* figure = nullptr;  // the body under it, turned towards the camera
  Renderer* torso = nullptr;
  std::vector<Renderer*> suit;      // arms
  std::vector<Renderer*> accent;    // legs
  std::vector<Renderer*> skin;      // head and hands
  std::vector<RagdollLimb*> limbs;  // torso first
  PlayerAttachments* attachments = nullptr;
  BackpackParent* backpackParent = nullptr;
  Transform* visualHookPoint = nullptr;
  PuppetRig* rig = nullptr;
  AnimationController* animator = nullptr;
};

struct CharacterLook {
  DataNode look;  // the "look" block of game.json
  const CostumePieces* pieces = nullptr;
  std::shared_ptr<Material> zapped;  // the pieces' electrocuted look
  bool ragdoll = true;               // give the bones ragdoll limbs
};

CharacterModel BuildCharacter(Scene& scene, Transform* parent, const CharacterLook& look);

}  // namespace qm
