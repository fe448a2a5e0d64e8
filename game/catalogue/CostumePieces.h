#pragma once
// The costume pieces every character model carries, one per attachment kind:
// the bone each sits on and its model. Loaded from assets/pieces.json and
// checked (every kind once, known bones, bounded models).

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "game/catalogue/AttachmentType.h"
#include "game/catalogue/ModelRecipe.h"

namespace qm {

class DataNode;

struct CostumePiece {
  std::string bone;  // one of kBones
  ModelRecipe model;
};

class CostumePieces {
 public:
  static constexpr std::array<std::string_view, 6> kBones = {"Torso", "Head", "ArmL", "ArmR", "LegL", "LegR"};

  std::array<CostumePiece, kAttachmentTypeCount> pieces;

  const CostumePiece& operator[](AttachmentType t) const { return pieces[static_cast<size_t>(t)]; }

  static CostumePieces Load(const std::string& relPath = "pieces.json");
  static CostumePieces FromNode(const DataNode& root);
};

}  // namespace qm
