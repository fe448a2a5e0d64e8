#pragma once
// Base of everything a camera draws: material slots (shared, or the
// renderer's own copies on demand), a property override block, an exact world
// bounding box and a sorting order. Disabling the component hides it.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"

namespace qm {

class RenderQueue;

class Renderer : public Component {
 public:
  Renderer();
  ~Renderer() override;

  // Renderers with a higher order draw over lower ones whatever their depth;
  // within one order triangles are sorted back to front.
  int sortingOrder = 0;

  // Slot 0, shared with whoever else uses it.
  Material* sharedMaterial() const { return _materials.empty() ? nullptr : _materials[0].get(); }
  std::shared_ptr<Material> sharedMaterialPtr() const { return _materials.empty() ? nullptr : _materials[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // Same as SetSharedMaterial: assigning a material replaces slot 0.
  void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return _materials; }
  // Copies into the slots it has: the same number of slots allocates nothing.
  void SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& ms);
  void SetMaterials(const std::vector<std::shared_ptr<Material>>& ms) { SetSharedMaterials(ms); }
  int materialCount() const { return static_cast<int>(_materials.size()); }

  // The renderer's own copy of slot 0, made from the shared material on the
  // first call (and again after a new shared material is assigned).
  Material& material();
  // Own copies of every slot, made as material() makes slot 0's.
  const std::vector<std::shared_ptr<Material>>& materials();

  // Overrides applied when drawing, without touching any material.
  void SetPropertyColor(std::string_view property, Color c);
  void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = _block; }
  void ClearProperties() { _block.Clear(); }
  const MaterialPropertyBlock& propertyBlock() const { return _block; }

  // Exact world-space box around what is drawn (every vertex transformed).
  virtual Bounds bounds() const = 0;
  // Box in the object's own space.
  virtual Bounds localBounds() const = 0;

  // Adds this renderer's geometry for one camera.
  virtual void Draw(RenderQueue& queue) const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The material for a slot, or a plain white one when the slot is empty.
  const Material& SlotMaterial(int i) const;

 private:
  std::vector<std::shared_ptr<Material>> _materials;
  std::vector<bool> _ownInstance;  // slot i holds a copy made for this renderer
  MaterialPropertyBlock _block;
};

}  // namespace qm
