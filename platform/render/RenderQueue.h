#pragma once
// What renderers hand to a camera: triangles in world space with their
// colours, gathered for one camera, then sorted back to front and drawn.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace qm {

class Material;
class MaterialPropertyBlock;
class Camera;

// A backend texture by identity; 0 is "no texture".
struct TextureRef {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class RenderQueue {
 public:
  enum class Shape { Square, Diamond, Disc };

  // A mesh (or part of one) under a local-to-world matrix. Colours may be null
  // (white). The material's colour, lighting and emission apply, and the
  // block's "_BaseColor"/"_EmissionColor" override the material's.
  virtual void AddMesh(const Matrix4x4& localToWorld, const Vector3* vertices, const Color* colors,
                       const int32_t* indices, int indexCount, const Material& material,
                       const MaterialPropertyBlock* block, int sortingOrder) = 0;
  // A textured quad with corners in world space (bottom-left, bottom-right,
  // top-right, top-left) and the texture's matching corners in uv.
  virtual void AddQuad(TextureRef texture, const Vector3 corners[4], const Vector2 uv[4], Color tint,
                       int sortingOrder) = 0;
  // A flat shape of `size` world units facing the camera.
  virtual void AddBillboard(Vector3 center, float size, float rotationDegrees, Color color, Shape shape,
                            int sortingOrder) = 0;

  // The backend texture for a resource's pixels (RGBA8888, top row first),
  // uploaded again only when `version` changes.
  virtual TextureRef UseTexture(uint64_t id, uint64_t version, int width, int height, const uint32_t* pixels) = 0;

  const Camera& camera() const { return *_camera; }

 protected:
  virtual ~RenderQueue() = default;
  const Camera* _camera = nullptr;
};

}  // namespace qm
