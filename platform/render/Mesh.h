#pragma once
// Triangles with per-vertex colours, optional sub-meshes (one per material
// slot) and blend shapes (per-vertex offsets by name, mixed by weight).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Bounds.h"

namespace qm {

class Mesh {
 public:
  struct SubMesh {
    int indexStart = 0;  // into triangles
    int indexCount = 0;
  };
  struct BlendShape {
    std::string name;
    std::vector<Vector3> deltaVertices;  // one per vertex
  };

  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Color> colors;       // one per vertex, or empty for white
  std::vector<int32_t> triangles;  // three indices per triangle, clockwise seen from the front

  // Sub-meshes split `triangles` into ranges; empty means one sub-mesh of all.
  std::vector<SubMesh> subMeshes;
  int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  SubMesh GetSubMesh(int i) const;

  // Blend shapes.
  int blendShapeCount() const { return static_cast<int>(_blendShapes.size()); }
  // -1 when there is no shape of that name.
  int GetBlendShapeIndex(std::string_view shapeName) const;
  const BlendShape& GetBlendShape(int i) const { return _blendShapes[i]; }
  // Adds a shape; deltas must have one entry per vertex. Returns its index.
  int AddBlendShape(std::string shapeName, std::vector<Vector3> deltas);
  void ClearBlendShapes() {
    _blendShapes.clear();
    Touch();
  }

  // Local bounds of the base vertices.
  Bounds bounds() const;
  // Call after editing the public arrays so renderers refresh their caches.
  void Touch() { ++_version; }
  uint64_t version() const { return _version; }

  // Appends another mesh (its vertices moved by `m`), keeping colours.
  void Append(const Mesh& other, const Matrix4x4& m = Matrix4x4::identity());
  // Sets every vertex colour.
  void SetColor(Color c);
  // False with a reason when indices or array lengths do not match.
  bool Validate(std::string& error) const;

 private:
  std::vector<BlendShape> _blendShapes;
  uint64_t _version = 1;
};

}  // namespace qm
