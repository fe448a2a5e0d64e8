/*
 * Turns a model described as data into one mesh with matching materials, and puts it on scene
 * objects. FromNode checks the data and calls Finish, which appends each part's shape to a single
 * mesh as its own sub-mesh. MakeTemplate keeps a copy of the finished recipe, and whenever the
 * template is built it sets the root's placement and calls Dress to add the renderer and the
 * Attachment. Sub-mesh, material and part share one index throughout.
 */
#include "game/catalogue/ModelRecipe.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/catalogue/Attachment.h"
#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace qm {

namespace {

// A part's shape built at its real size, so rounded ends stay round where
// they can; the rest of the size is a scale.
std::shared_ptr<Mesh> PartMesh(const ModelPart& p, Vector3& scale) {
  const Vector3 s = p.size;
  scale = {1, 1, 1};
  switch (p.shape) {
    case ModelPart::Shape::Box: return MeshBuilder::Box(s);
    case ModelPart::Shape::Sphere: scale = s; return MeshBuilder::Sphere(0.5f, 14);
    // A half sphere of radius 0.5 is only 0.5 tall, so y is doubled to reach the full height asked
    // for.
    case ModelPart::Shape::Hemisphere: scale = {s.x, s.y * 2, s.z}; return MeshBuilder::Hemisphere(0.5f, 16);
    case ModelPart::Shape::Capsule: {
      // The wider of x and z sets the radius and the narrower one is squeezed by the scale. Size
      // {0.4, 1, 0.2} gives r = 0.2, height 1 and scale {1, 1, 0.5}. The height is never less than
      // 2r, the room the two round ends need, so a flatter size comes out taller than written.
      const float r = std::max(s.x, s.z) * 0.5f;
      scale = {s.x / (2 * r), 1, s.z / (2 * r)};
      return MeshBuilder::Capsule(std::max(s.y, 2 * r), r, 10);
    }
    case ModelPart::Shape::Cylinder: scale = s; return MeshBuilder::Cylinder(1, 0.5f, 12);
    case ModelPart::Shape::Cone: scale = s; return MeshBuilder::Cone(1, 0.5f, 12);
    case ModelPart::Shape::Torus: {
      // The tube's radius is capped at a quarter of the width, where the hole just closes. Size
      // {1, 0.2, 0.5} gives tube 0.1 and ring radius 0.4, which together reach the outer half
      // width of 0.5; z is then scaled by 0.5.
      const float tube = std::min(s.y, s.x * 0.5f) * 0.5f;
      scale = {1, 1, s.z / s.x};
      return MeshBuilder::Torus(s.x * 0.5f - tube, tube, 16, 6);
    }
  }
  // Reached only by a value outside the enum, since every named shape returns above.
  return MeshBuilder::Box(s);
}

ModelPart::Shape ParseShape(const DataNode& n) {
  static constexpr std::pair<std::string_view, ModelPart::Shape> kShapes[] = {
      {"box", ModelPart::Shape::Box},
      {"sphere", ModelPart::Shape::Sphere},
      {"hemisphere", ModelPart::Shape::Hemisphere},
      {"capsule", ModelPart::Shape::Capsule},
      {"cylinder", ModelPart::Shape::Cylinder},
      {"cone", ModelPart::Shape::Cone},
      {"torus", ModelPart::Shape::Torus},
  };
  const std::string name = n.asString();
  for (const auto& [key, shape] : kShapes)
    if (key == name) return shape;
  n.Fail("must be one of box, sphere, hemisphere, capsule, cylinder, cone, torus");
}

// Models are a character's size: a few units at most.
Vector3 Bounded(const DataNode& n, float limit) {
  const Vector3 v = n.asVector3();
  // Written as a negated "within" so that NaN, which fails every comparison, is rejected too.
  if (!(std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit))
    n.Fail(Str("every coordinate must be within ±", limit));
  return v;
}

}  // namespace

ModelRecipe ModelRecipe::FromNode(const DataNode& n, const std::string& defaultName) {
  n.AllowOnly({"name", "position", "rotation", "scale", "parts"});
  ModelRecipe m;
  m.name = n.StringOr("name", defaultName);
  if (n.has("position")) m.position = Bounded(n["position"], 10);
  if (n.has("rotation")) m.rotation = Bounded(n["rotation"], 360);
  if (n.has("scale")) {
    m.scale = Bounded(n["scale"], 10);
    // Zero would flatten the model and a negative factor would mirror it, so both are refused
    // here, beyond what Bounded checks.
    if (!(m.scale.x > 0 && m.scale.y > 0 && m.scale.z > 0)) n["scale"].Fail("every factor must be > 0");
  }
  n["parts"].RequireSize(1, 64);
  n["parts"].ForEach([&](const DataNode& p, size_t i) {
    p.AllowOnly({"name", "shape", "position", "rotation", "size", "color"});
    ModelPart part;
    // An unnamed part is called after the model and its position in the list, such as "hook-part0"
    // for the first part of "hook".
    part.name = p.StringOr("name", Str(m.name, "-part", i));
    part.shape = ParseShape(p["shape"]);
    if (p.has("position")) part.position = Bounded(p["position"], 10);
    if (p.has("rotation")) part.rotation = Bounded(p["rotation"], 360);
    part.size = Bounded(p["size"], 10);
    // Strictly positive extents also keep PartMesh from dividing by zero for capsules and tori.
    if (!(part.size.x > 0 && part.size.y > 0 && part.size.z > 0)) p["size"].Fail("every extent must be > 0");
    part.color = p["color"].asColor();
    m.parts.push_back(part);
  });
  m.Finish();
  return m;
}

// Builds a fresh mesh and clears the old materials, so it can run again after the parts change.
// Templates made earlier hold their own copy and keep the previous mesh.
void ModelRecipe::Finish() {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  materials.clear();
  for (const ModelPart& part : parts) {
    Vector3 scale;
    std::shared_ptr<Mesh> piece = PartMesh(part, scale);
    piece->SetColor(Color::white());  // the part's material carries its colour
    Mesh::SubMesh sub;
    // The start is taken before Append and the count after it, so the range covers just this
    // part's indices. With parts of 36 and 60 indices, the second sub-mesh starts at 36 and counts
    // 60.
    sub.indexStart = static_cast<int>(m->triangles.size());
    m->Append(*piece, Matrix4x4::TRS(part.position, Quaternion::Euler(part.rotation), scale));
    sub.indexCount = static_cast<int>(m->triangles.size()) - sub.indexStart;
    m->subMeshes.push_back(sub);
    materials.push_back(Material::Create(name + "/" + part.name, part.color));
  }
  m->Touch();
  mesh = std::move(m);
}

// The materials are set on the renderer straight away, because Attachment later records whatever
// the renderer holds as the look to restore after a zap.
void ModelRecipe::Dress(SceneObject& o, std::shared_ptr<Material> zapped) const {
  auto& r = o.AddComponent<MeshRenderer>(mesh);
  r.SetSharedMaterials(materials);
  o.AddComponent<Attachment>().zappedMaterial = std::move(zapped);
}

Template ModelRecipe::MakeTemplate(std::shared_ptr<Material> zapped) const {
  Template t;
  t.name = name;
  // The recipe is captured by value, so the template outlives the original. The copy still shares
  // the mesh and materials through their pointers, so instances do not duplicate geometry; an
  // unfinished recipe would be copied with a null mesh.
  t.build = [recipe = *this, zapped](SceneObject& root) {
    root.name = recipe.name;
    Transform& tr = root.transform();
    tr.SetLocalPosition(recipe.position);
    tr.SetLocalRotation(recipe.localRotation());
    tr.SetLocalScale(recipe.scale);
    recipe.Dress(root, zapped);
  };
  return t;
}

}  // namespace qm
