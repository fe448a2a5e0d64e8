/*
 * Pairs a shared mesh with the materials of the base renderer and remembers its world bounds
 * between calls.
 */
#pragma once
// Draws a mesh with the object's transform.

#include <memory>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace qm {

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat = nullptr);

  std::shared_ptr<Mesh> mesh;

  Bounds bounds() const override;
  Bounds localBounds() const override;
  void Draw(RenderQueue& queue) const override;

 private:
  // What the cached bounds were computed from; _boundsMesh is compared but never dereferenced.
  mutable uint64_t _boundsStamp = 0, _boundsMeshVersion = 0;
  mutable const Mesh* _boundsMesh = nullptr;
  mutable Bounds _bounds;
};

}  // namespace qm
