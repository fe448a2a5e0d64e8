#pragma once
// How a catalogue model (a backpack, a grappling hook) looks, as data: the
// template's own local placement and a few coloured shapes under it. The
// catalogue turns each recipe into a Template; the renderer adds the meshes
// through ModelRecipe::dresser when one is installed.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace qm {

struct ModelPart {
  enum class Shape { Box, Sphere, Capsule, Cylinder, Cone, Torus };
  std::string name;
  Shape shape = Shape::Box;
  Vector3 position;         // local, under the model's root
  Vector3 rotation;         // Euler degrees
  Vector3 size{1, 1, 1};    // extents along x, y, z
  Color color = Color::white();
};

struct ModelRecipe {
  std::string name;
  // The template root's own local placement.
  Vector3 position;
  Vector3 rotation;  // Euler degrees
  Vector3 scale{1, 1, 1};
  std::vector<ModelPart> parts;

  Quaternion localRotation() const { return Quaternion::Euler(rotation); }

  // A template whose instances are a root with this placement and one child
  // per part (placed, not yet drawn), finished by `dresser` when set.
  Template MakeTemplate() const;

  // Installed once by the rendering side: adds renderers (and the zap
  // marker) to a freshly built model. Null leaves models as bare transforms.
  static inline std::function<void(SceneObject& root, const ModelRecipe& recipe)> dresser;
};

}  // namespace qm
