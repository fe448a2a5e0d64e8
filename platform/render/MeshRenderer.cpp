/*
 * Turns a mesh into draw calls and world bounds. Draw queues each sub-mesh with its slot's
 * material and any property overrides. bounds walks the vertices and then answers from its cache
 * until the mesh, its version or the transform's change stamp differs, so edits to the mesh arrays
 * must be followed by Touch.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Transform.h"
#include "platform/render/RenderQueue.h"

namespace qm {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat) : mesh(std::move(m)) {
  if (mat) SetSharedMaterial(std::move(mat));
}

Bounds MeshRenderer::localBounds() const { return mesh ? mesh->bounds() : Bounds{}; }

Bounds MeshRenderer::bounds() const {
  const Transform& t = transform();
  if (!mesh || mesh->vertices.empty()) return Bounds(t.position(), {});
  if (_boundsMesh == mesh.get() && _boundsMeshVersion == mesh->version() && _boundsStamp == t.changeStamp())
    return _bounds;
  const Matrix4x4& m = t.localToWorldMatrix();
  // Moving every vertex gives a tighter box than moving the corners of the local one.
  Vector3 mn = m.MultiplyPoint3x4(mesh->vertices[0]), mx = mn;
  for (const Vector3& v : mesh->vertices) {
    Vector3 w = m.MultiplyPoint3x4(v);
    mn = Vector3::Min(mn, w);
    mx = Vector3::Max(mx, w);
  }
  _bounds = Bounds::FromMinMax(mn, mx);
  _boundsMesh = mesh.get();
  _boundsMeshVersion = mesh->version();
  _boundsStamp = t.changeStamp();
  return _bounds;
}

void MeshRenderer::Draw(RenderQueue& queue) const {
  if (!mesh || mesh->vertices.empty()) return;
  const Matrix4x4& m = transform().localToWorldMatrix();
  // Colours are passed on only when there is one per vertex, so the array is never shorter than
  // the vertex list.
  const Color* colors = mesh->colors.size() == mesh->vertices.size() ? mesh->colors.data() : nullptr;
  const MaterialPropertyBlock* block = propertyBlock().isEmpty() ? nullptr : &propertyBlock();
  for (int s = 0, n = mesh->subMeshCount(); s < n; ++s) {
    Mesh::SubMesh sm = mesh->GetSubMesh(s);
    queue.AddMesh(m, mesh->vertices.data(), colors, mesh->triangles.data() + sm.indexStart, sm.indexCount,
                  SlotMaterial(s), block, sortingOrder);
  }
}

}  // namespace qm
