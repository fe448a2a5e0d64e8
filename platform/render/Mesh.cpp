/*
 * Edits and checks indexed triangle geometry whose per-vertex arrays must stay parallel: colours
 * are absent or one per vertex, and each blend shape holds one offset per vertex. AddBlendShape
 * and Append resize those arrays to keep the match and, like SetColor, call Touch() once the
 * change is complete. Validate tests these rules and the index ranges, describing the first breach
 * it meets.
 */
#include "platform/render/Mesh.h"

#include "platform/core/EngineLog.h"

namespace qm {

Mesh::SubMesh Mesh::GetSubMesh(int i) const {
  // Without sub-meshes the whole index list counts as one and i is ignored; otherwise i must be in
  // range.
  if (subMeshes.empty()) return {0, static_cast<int>(triangles.size())};
  return subMeshes[static_cast<size_t>(i)];
}

int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
  for (size_t i = 0; i < _blendShapes.size(); ++i)
    if (_blendShapes[i].name == shapeName) return static_cast<int>(i);
  return -1;
}

int Mesh::AddBlendShape(std::string shapeName, std::vector<Vector3> deltas) {
  // Surplus offsets are dropped and missing ones value-initialised.
  deltas.resize(vertices.size());
  _blendShapes.push_back({std::move(shapeName), std::move(deltas)});
  Touch();
  return static_cast<int>(_blendShapes.size()) - 1;
}

Bounds Mesh::bounds() const {
  // The first vertex seeds both corners below, so an empty mesh must leave here.
  if (vertices.empty()) return {};
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const Vector3& v : vertices) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  return Bounds::FromMinMax(mn, mx);
}

void Mesh::Append(const Mesh& other, const Matrix4x4& m) {
  // Taken before any vertex is added: with 4 vertices present, the other mesh's index 2 becomes 6.
  const int32_t base = static_cast<int32_t>(vertices.size());
  // Uncoloured vertices become white first, so the colours pushed below line up with their own
  // vertices.
  if (colors.size() < vertices.size()) colors.resize(vertices.size(), Color::white());
  for (size_t i = 0; i < other.vertices.size(); ++i) {
    vertices.push_back(m.MultiplyPoint3x4(other.vertices[i]));
    colors.push_back(i < other.colors.size() ? other.colors[i] : Color::white());
  }
  for (int32_t idx : other.triangles) triangles.push_back(idx + base);
  // Existing shapes grow to cover the new vertices; the other mesh's shapes are not carried over.
  for (auto& shape : _blendShapes) shape.deltaVertices.resize(vertices.size());
  Touch();
}

void Mesh::SetColor(Color c) {
  colors.assign(vertices.size(), c);
  Touch();
}

bool Mesh::Validate(std::string& error) const {
  if (triangles.size() % 3 != 0) {
    error = Str("mesh '", name, "': ", triangles.size(), " indices is not a whole number of triangles");
    return false;
  }
  for (size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size()) {
      error =
          Str("mesh '", name, "': index ", i, " is ", triangles[i], " but there are ", vertices.size(), " vertices");
      return false;
    }
  if (!colors.empty() && colors.size() != vertices.size()) {
    error = Str("mesh '", name, "': ", colors.size(), " colours for ", vertices.size(), " vertices");
    return false;
  }
  // With 12 indices, start 3 and count 6 pass; start 4 would split a triangle, and start 9 with
  // count 6 would end at 15.
  for (const auto& s : subMeshes)
    if (s.indexStart < 0 || s.indexCount < 0 || s.indexStart + s.indexCount > static_cast<int>(triangles.size()) ||
        s.indexStart % 3 || s.indexCount % 3) {
      error = Str("mesh '", name, "': a sub-mesh range lies outside the triangles or splits one");
      return false;
    }
  for (const auto& b : _blendShapes)
    if (b.deltaVertices.size() != vertices.size()) {
      error = Str("mesh '", name, "': blend shape '", b.name, "' has ", b.deltaVertices.size(), " offsets for ",
                  vertices.size(), " vertices");
      return false;
    }
  return true;
}

}  // namespace qm
