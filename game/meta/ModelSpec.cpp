/*
 * Turns a ModelSpec into a Template whose build callback places the root and creates its parts as
 * children.
 */
#include "game/meta/ModelSpec.h"

#include "platform/core/Transform.h"

namespace qm {

Template ModelSpec::MakeTemplate() const {
  // Copied so that the callback can outlive this ModelSpec.
  ModelSpec spec = *this;
  Template t;
  t.name = spec.name;
  t.build = [spec](SceneObject& root) {
    root.name = spec.name;
    Transform& tr = root.transform();
    tr.SetLocalPosition(spec.position);
    tr.SetLocalRotation(spec.localRotation());
    tr.SetLocalScale(spec.scale);
    for (const ModelPart& part : spec.parts) {
      SceneObject& child = root.scene().CreateObject(part.name, &tr);
      child.transform().SetLocalPosition(part.position);
      child.transform().SetLocalRotation(Quaternion::Euler(part.rotation));
    }
    // Runs last, when all the parts are already placed under the root.
    if (dresser) dresser(root, spec);
  };
  return t;
}

}  // namespace qm
