/*
 * Keeps material slots and a parallel list of flags for the slots that hold this renderer's own
 * copy. Assigning shared materials clears the flags; asking for a writable material clones the
 * slot once and sets its flag, so edits stay off the shared one. Enabling and disabling add and
 * remove the renderer in the scene's render system.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Scene.h"
#include "platform/render/RenderSystem.h"

namespace qm {

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (_materials.empty()) {
    _materials.push_back(std::move(m));
    _ownInstance.push_back(false);
  } else {
    _materials[0] = std::move(m);
    _ownInstance[0] = false;
  }
}

void Renderer::SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& ms) {
  _materials.assign(ms.begin(), ms.end());
  _ownInstance.assign(_materials.size(), false);
}

Material& Renderer::material() {
  if (_materials.empty()) {
    _materials.push_back(std::make_shared<Material>("Default (Instance)"));
    _ownInstance.push_back(true);
  } else if (!_ownInstance[0] || !_materials[0]) {
    _materials[0] = _materials[0] ? _materials[0]->Clone() : std::make_shared<Material>("Default (Instance)");
    _ownInstance[0] = true;
  }
  return *_materials[0];
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  for (size_t i = 0; i < _materials.size(); ++i)
    if (!_ownInstance[i] || !_materials[i]) {
      _materials[i] = _materials[i] ? _materials[i]->Clone() : std::make_shared<Material>("Default (Instance)");
      _ownInstance[i] = true;
    }
  return _materials;
}

void Renderer::SetPropertyColor(std::string_view property, Color c) { _block.SetColor(property, c); }

const Material& Renderer::SlotMaterial(int i) const {
  static const Material fallback("Default");
  if (_materials.empty()) return fallback;
  // Slots past the end reuse the last one: with 2 materials, i = 5 gives k = 1. A negative i turns
  // into a huge size_t and lands there too.
  size_t k = std::min(static_cast<size_t>(i), _materials.size() - 1);
  return _materials[k] ? *_materials[k] : fallback;
}

void Renderer::OnEnable() { RenderSystem::Ensure(scene()).Register(this); }

void Renderer::OnDisable() {
  // Find, unlike Ensure, does not add a system just to unregister from it.
  if (auto* rs = RenderSystem::Find(scene())) rs->Unregister(this);
}

}  // namespace qm
