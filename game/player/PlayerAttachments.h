#pragma once
// Costume pieces on the model, the backpack anchor and the attachment marker:
// what death and the finish line need (switching pieces off, the zapped look).

#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace qm {

class Renderer;
class Material;

class Attachment : public Component {
 public:
  std::vector<Renderer*> renderers;
  std::shared_ptr<Material> zappedMaterial;
  void SetZappedAppearance(bool zapped);

 private:
  std::vector<std::shared_ptr<Material>> _normal;
};

class PlayerAttachments : public Component {
 public:
  std::vector<Attachment*> pieces;
  void DisableAll();
  int executionOrder() const override;
};

class BackpackParent : public Component {
 public:
  SceneObject* backpack = nullptr;
};

}  // namespace qm
