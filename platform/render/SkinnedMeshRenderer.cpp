/*
 * Bends a mesh by its weighted blend shapes on the CPU and hands the result to the render queue,
 * one entry per submesh. The setters only mark two caches stale; the const queries rebuild them on
 * demand through mutable fields. Bounds and drawing both start from deformedVertices(), so they
 * agree on the same vertices. The world box has a cache of its own, which also depends on the
 * transform.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/core/Transform.h"
#include "platform/render/RenderQueue.h"

namespace qm {

SkinnedMeshRenderer::SkinnedMeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat) {
  SetSharedMesh(std::move(m));
  if (mat) SetSharedMaterial(std::move(mat));
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> m) {
  _mesh = std::move(m);
  // Weights belong to the mesh that was set: even setting the same mesh again returns every shape
  // to 0.
  _weights.assign(_mesh ? static_cast<size_t>(_mesh->blendShapeCount()) : 0, 0.0f);
  _deformDirty = true;
  _boundsDirty = true;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (!_mesh || index < 0 || index >= _mesh->blendShapeCount()) return;
  // The mesh may have gained shapes since it was set; the new ones start at weight 0.
  if (_weights.size() < static_cast<size_t>(_mesh->blendShapeCount()))
    _weights.resize(static_cast<size_t>(_mesh->blendShapeCount()), 0.0f);
  if (_weights[static_cast<size_t>(index)] == weight) return;
  _weights[static_cast<size_t>(index)] = weight;
  _deformDirty = true;
  _boundsDirty = true;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(std::string_view shapeName, float weight) {
  if (_mesh) SetBlendShapeWeight(_mesh->GetBlendShapeIndex(shapeName), weight);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= _weights.size()) return 0.0f;
  return _weights[static_cast<size_t>(index)];
}

// Rebuilds from the base vertices, so offsets never pile up over repeated weight changes. At
// weight 50, w is 0.5 and an offset of (0, 2, 0) lifts its vertex by 1.
void SkinnedMeshRenderer::Deform() const {
  if (!_mesh) {
    _deformed.clear();
    return;
  }
  if (!_deformDirty && _meshVersion == _mesh->version()) return;
  _deformed.assign(_mesh->vertices.begin(), _mesh->vertices.end());
  for (int s = 0; s < _mesh->blendShapeCount(); ++s) {
    float w = s < static_cast<int>(_weights.size()) ? _weights[static_cast<size_t>(s)] * 0.01f : 0.0f;
    if (w == 0.0f) continue;
    const auto& d = _mesh->GetBlendShape(s).deltaVertices;
    // Stops at the shorter of the two lists: vertices without an offset keep their place.
    for (size_t i = 0; i < _deformed.size() && i < d.size(); ++i) _deformed[i] += d[i] * w;
  }
  _deformDirty = false;
  _meshVersion = _mesh->version();
  _boundsDirty = true;
}

const std::vector<Vector3>& SkinnedMeshRenderer::deformedVertices() const {
  Deform();
  return _deformed;
}

Bounds SkinnedMeshRenderer::localBounds() const {
  const auto& v = deformedVertices();
  if (v.empty()) return {};
  Vector3 mn = v[0], mx = v[0];
  for (const Vector3& p : v) {
    mn = Vector3::Min(mn, p);
    mx = Vector3::Max(mx, p);
  }
  return Bounds::FromMinMax(mn, mx);
}

Bounds SkinnedMeshRenderer::bounds() const {
  // Must come before the _boundsDirty test: a rebuild in Deform() sets that flag, for instance
  // when only the mesh version changed.
  const auto& v = deformedVertices();
  const Transform& t = transform();
  if (v.empty()) return Bounds(t.position(), {});
  if (!_boundsDirty && _boundsStamp == t.changeStamp()) return _bounds;
  const Matrix4x4& m = t.localToWorldMatrix();
  Vector3 mn = m.MultiplyPoint3x4(v[0]), mx = mn;
  for (const Vector3& p : v) {
    Vector3 w = m.MultiplyPoint3x4(p);
    mn = Vector3::Min(mn, w);
    mx = Vector3::Max(mx, w);
  }
  _bounds = Bounds::FromMinMax(mn, mx);
  _boundsStamp = t.changeStamp();
  _boundsDirty = false;
  return _bounds;
}

void SkinnedMeshRenderer::Draw(RenderQueue& queue) const {
  const auto& v = deformedVertices();
  if (v.empty()) return;
  const Matrix4x4& m = transform().localToWorldMatrix();
  // Colours are passed on only when there is one per vertex, since the queue gets a bare pointer
  // without a length.
  const Color* colors = _mesh->colors.size() == v.size() ? _mesh->colors.data() : nullptr;
  const MaterialPropertyBlock* block = propertyBlock().isEmpty() ? nullptr : &propertyBlock();
  for (int s = 0, n = _mesh->subMeshCount(); s < n; ++s) {
    Mesh::SubMesh sm = _mesh->GetSubMesh(s);
    queue.AddMesh(m, v.data(), colors, _mesh->triangles.data() + sm.indexStart, sm.indexCount, SlotMaterial(s), block,
                  sortingOrder);
  }
}

}  // namespace qm
