/*
 * Reads the costume piece table into an array indexed by attachment kind, and fails on an unknown
 * kind, a missing kind or an unknown bone.
 */
#include "game/catalogue/CostumePieces.h"

#include "platform/core/DataFile.h"

namespace qm {

CostumePieces CostumePieces::Load(const std::string& relPath) {
  DataDocument doc = DataDocument::Load(relPath);
  return FromNode(doc.root());
}

CostumePieces CostumePieces::FromNode(const DataNode& root) {
  root.AllowOnly({"pieces"});
  const DataNode list = root["pieces"];
  if (!list.isObject()) list.Fail("must be an object of attachment kind to piece");
  CostumePieces out;
  // Unknown keys need their own pass, since the loop below looks up known names only.
  for (const std::string& key : list.keys())
    if (!ParseAttachmentType(key)) list[key].Fail("unknown attachment kind '" + key + "'");
  // Walking the kinds by value puts each piece at the index operator[] reads, whatever the order
  // in the data: "Afro" goes to pieces[2].
  for (int i = 0; i < kAttachmentTypeCount; ++i) {
    const std::string name(kAttachmentTypeNames[static_cast<size_t>(i)]);
    if (!list.has(name)) list.Fail("has no piece for the attachment kind '" + name + "' (every kind needs one)");
    const DataNode n = list[name];
    n.AllowOnly({"bone", "model"});
    CostumePiece& piece = out.pieces[static_cast<size_t>(i)];
    piece.bone = n.String("bone");
    bool known = false;
    for (auto b : kBones) known = known || b == piece.bone;
    if (!known) n["bone"].Fail("must be one of Torso, Head, ArmL, ArmR, LegL, LegR");
    piece.model = ModelRecipe::FromNode(n["model"], name);
  }
  root.CheckAllRead();
  return out;
}

}  // namespace qm
