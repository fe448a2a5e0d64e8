#pragma once
// A mesh renderer whose mesh can be bent by blend shapes: each shape's
// per-vertex offsets are added in proportion to its weight (0 to 100).

#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace qm {

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() = default;
  explicit SkinnedMeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat = nullptr);

  std::shared_ptr<Mesh> sharedMesh() const { return _mesh; }
  void SetSharedMesh(std::shared_ptr<Mesh> m);

  // Weights are not clamped: 100 is the full shape, values beyond extrapolate.
  void SetBlendShapeWeight(int index, float weight);
  // Unknown names are ignored.
  void SetBlendShapeWeight(std::string_view shapeName, float weight);
  float GetBlendShapeWeight(int index) const;

  // The vertices as drawn: base plus weighted shape offsets, in local space.
  const std::vector<Vector3>& deformedVertices() const;

  Bounds bounds() const override;
  Bounds localBounds() const override;
  void Draw(RenderQueue& queue) const override;

 private:
  void Deform() const;

  std::shared_ptr<Mesh> _mesh;
  std::vector<float> _weights;
  mutable std::vector<Vector3> _deformed;
  mutable bool _deformDirty = true;
  mutable uint64_t _meshVersion = 0;
  mutable uint64_t _boundsStamp = 0;
  mutable bool _boundsDirty = true;
  mutable Bounds _bounds;
};

}  // namespace qm
