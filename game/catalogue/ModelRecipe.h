#pragma once
// How a catalogue model (a costume piece, a backpack, a grappling hook) looks,
// as data: its own local placement and a few coloured shapes under it. A
// finished recipe holds one mesh with a sub-mesh and a material per part, so
// a model is one renderer whose every slot the zap can swap.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace qm {

class DataNode;
class Material;
class Mesh;

struct ModelPart {
  enum class Shape { Box, Sphere, Hemisphere, Capsule, Cylinder, Cone, Torus };
  std::string name;
  Shape shape = Shape::Box;
  Vector3 position;       // local, under the model's root
  Vector3 rotation;       // Euler degrees
  Vector3 size{1, 1, 1};  // extents along x, y, z (a torus: outer width, tube, outer depth)
  Color color = Color::white();
};

struct ModelRecipe {
  std::string name;
  // The model root's own local placement.
  Vector3 position;
  Vector3 rotation;  // Euler degrees
  Vector3 scale{1, 1, 1};
  std::vector<ModelPart> parts;

  // Made by Finish(): every part in one mesh, one sub-mesh and one material per part.
  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> materials;

  // Reads and finishes a recipe: {"name"?, "position"?, "rotation"?, "scale"?,
  // "parts": [{"name"?, "shape", "position"?, "rotation"?, "size", "color"}]}.
  // Throws DataError naming the place and the rule broken.
  static ModelRecipe FromNode(const DataNode& n, const std::string& defaultName);

  Quaternion localRotation() const { return Quaternion::Euler(rotation); }

  // Builds `mesh` and `materials` from the parts.
  void Finish();
  // Gives `o` the recipe's renderer and an Attachment showing `zapped`
  // while electrocuted (the placement is left to the caller).
  void Dress(SceneObject& o, std::shared_ptr<Material> zapped) const;
  // A template whose instances are a root with this placement, dressed.
  // The recipe must be finished.
  Template MakeTemplate(std::shared_ptr<Material> zapped) const;
};

}  // namespace qm
