#pragma once
// Draws the rope between the pack and the hook point. The rope is a skinned
// mesh modelled along its local forward axis with unit length and two blend
// shapes: a stretch shape (pulled taut as it leans) and a coil shape (still
// coiled while it flies out). Once drawn out in full it has no coil left and
// draws a straight mesh of the same tube instead, a single length of it rather
// than the coil's many rings. Every frame the player controller hands it the
// two ends and how far the rope is drawn out; the rope places, aims and scales
// the mesh, sets the shape weights, and reports where the hook at its end is
// and at what angle the rope stands.

#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class SkinnedMeshRenderer;
class Mesh;
class AudioSource;

class Rope : public Component {
 public:
  static constexpr int32_t StretchShapeKey = 0;
  static constexpr int32_t CoilShapeKey = 1;
  static constexpr const char* ColorProperty = "_BaseColor";

  SkinnedMeshRenderer* meshRenderer = nullptr;  // hidden while no rope is out
  // The coiled mesh and its straight twin; with either missing, the renderer
  // keeps the mesh it has.
  std::shared_ptr<Mesh> coiledMesh, straightMesh;
  float hookSize = 0.3f;            // taken off the mesh's length by the hook
  AudioSource* hitSound = nullptr;  // played by the player when the hook bites
  float angle = 0.0f;               // lean in degrees, 90 level ahead, 0 straight up

  Vector3 GrapplePos() const { return _grapplePos; }

  void LinkPointsVisually(Vector3 start, Vector3 end, float amount);
  // The lean of a rope from `start` to `end`, as `angle` reports it.
  static float LeanOf(Vector3 start, Vector3 end);
  void Show(bool s);
  void SetColor(Color c);

  // Weights set by the last LinkPointsVisually.
  float stretchWeight() const { return _stretchWeight; }
  float coilWeight() const { return _coilWeight; }

  int executionOrder() const override;

 private:
  Vector3 _grapplePos;
  float _stretchWeight = 0.0f;
  float _coilWeight = 0.0f;
};

}  // namespace qm
