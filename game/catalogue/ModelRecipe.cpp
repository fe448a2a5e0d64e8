#include "game/catalogue/ModelRecipe.h"

#include "platform/core/Transform.h"

namespace qm {

Template ModelRecipe::MakeTemplate() const {
  ModelRecipe recipe = *this;
  Template t;
  t.name = recipe.name;
  t.build = [recipe](SceneObject& root) {
    root.name = recipe.name;
    Transform& tr = root.transform();
    tr.SetLocalPosition(recipe.position);
    tr.SetLocalRotation(recipe.localRotation());
    tr.SetLocalScale(recipe.scale);
    for (const ModelPart& part : recipe.parts) {
      SceneObject& child = root.scene().CreateObject(part.name, &tr);
      child.transform().SetLocalPosition(part.position);
      child.transform().SetLocalRotation(Quaternion::Euler(part.rotation));
    }
    if (dresser) dresser(root, recipe);
  };
  return t;
}

}  // namespace qm
