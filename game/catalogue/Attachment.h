#pragma once
// Marks a dressable piece (a costume piece, a pack, a hook) and gives it its
// electrocuted look: every material slot of its renderer shows the zapped
// material, and the materials it started with come back afterwards.

#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace qm {

class Renderer;
class Material;

class Attachment : public Component {
 public:
  std::shared_ptr<Material> zappedMaterial;

  void Start() override {
    if (!_snapshotTaken) TakeSnapshot();
  }
  void SetZappedAppearance(bool zapped);

  Renderer* renderer() const { return _rend; }
  const std::vector<std::shared_ptr<Material>>& snapshotMaterials() const { return _snapshotMaterials; }

 private:
  // The first renderer of the piece or its descendants (inactive ones too)
  // and its own materials as they are now. Taken at start, or at the first
  // zap when that comes before the piece's first frame.
  void TakeSnapshot();

  std::vector<std::shared_ptr<Material>> _snapshotMaterials;
  Renderer* _rend = nullptr;
  bool _snapshotTaken = false;
  std::vector<std::shared_ptr<Material>> _scratch;  // reused: a zap allocates nothing after the first
};

}  // namespace qm
