#include "game/player/RopeRig.h"

#include <cmath>

#include "game/player/HookTargetIndicator.h"
#include "game/player/Rope.h"
#include "platform/core/DataFile.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

namespace qm {

RopeLook RopeLook::FromData(const DataNode& n) {
  RopeLook l;
  l.radius = n.FloatIn("radius", 0.001f, 5.0f);
  l.sides = n.IntIn("sides", 3, 64);
  l.rings = n.IntIn("rings", 2, 1024);
  l.color = n["color"].asColor();
  const DataNode coil = n["coil"];
  l.coilTurns = coil.FloatIn("turns", 0.0f, 100.0f);
  l.coilRadius = coil.FloatIn("radius", 0.0f, 10.0f);
  // The 0.95 limit leaves a taut rope at least 5% of its radius.
  l.stretchThinning = n["stretch"].FloatIn("thinning", 0.0f, 0.95f);
  return l;
}

std::shared_ptr<Mesh> BuildRopeMesh(const RopeLook& look) {
  auto mesh = MeshBuilder::Tube(look.radius, look.sides, look.rings, Color::white());
  mesh->name = "Rope";
  const size_t n = mesh->vertices.size();
  std::vector<Vector3> stretch(n), coil(n);
  for (size_t i = 0; i < n; ++i) {
    // With thinning 0.35, a vertex at x 0.055 gets an offset of -1.925; weight 1 of 100 applies
    // -0.01925 and leaves 0.03575, 65% of the radius.
    const Vector3 v = mesh->vertices[i];
    // The rope only ever sets this shape up to 1 of 100.
    stretch[i] = Vector3(-v.x, -v.y, 0.0f) * (look.stretchThinning * 100.0f);
    const float a = 2.0f * Mathf::PI * look.coilTurns * v.z;
    // Pinned at both ends: the coil leaves the pack and meets the hook on the axis.
    const float r = look.coilRadius * Mathf::Clamp01(v.z * 8.0f) * Mathf::Clamp01((1.0f - v.z) * 8.0f);
    // The radius ramps up over the first eighth of the length and down over the last: z 0.0625
    // gives half the coil radius, z 0.125 all of it. The z offset is 0, so coiling leaves the
    // length alone.
    coil[i] = Vector3(r * std::cos(a), r * std::sin(a), 0.0f);
  }
  mesh->AddBlendShape("Stretch", std::move(stretch));
  mesh->AddBlendShape("Coil", std::move(coil));
  return mesh;
}

Rope& BuildRope(Scene& scene, const std::string& dataFile) {
  DataDocument doc = DataDocument::Load(dataFile);
  // The file holds the rope and the reticle, each read by its own builder.
  doc.root().AllowOnly({"rope", "reticle"});
  const DataNode node = doc.root()["rope"];
  const RopeLook look = RopeLook::FromData(node);

  SceneObject& o = scene.CreateObject("Rope");
  // The colour lives on the material so that dressing can tint it.
  auto material = Material::Create("Rope", look.color);
  auto coiled = BuildRopeMesh(look);
  auto& smr = o.AddComponent<SkinnedMeshRenderer>(coiled, material);
  Rope& rope = o.AddComponent<Rope>();
  rope.meshRenderer = &smr;
  // Drawn out in full, the rope is a straight tube: one length of it draws
  // the same as all the coil's rings.
  RopeLook straight = look;
  straight.rings = 1;
  rope.coiledMesh = std::move(coiled);
  rope.straightMesh = BuildRopeMesh(straight);
  rope.hookSize = node.FloatIn("hookSize", 0.0f, 10.0f);
  node.CheckAllRead();
  rope.Show(false);
  return rope;
}

HookTargetIndicator& BuildHookReticle(Scene& scene, Transform& canvas, const std::string& dataFile) {
  DataDocument doc = DataDocument::Load(dataFile);
  doc.root().AllowOnly({"rope", "reticle"});
  const DataNode node = doc.root()["reticle"];
  const float size = node.FloatIn("size", 1.0f, 1000.0f);
  const float thickness = node.FloatIn("ringThickness", 1.0f, size * 0.5f);
  const float dot = node.FloatIn("dotSize", 0.0f, size);
  const Color color = node["color"].asColor();
  node.CheckAllRead();

  SceneObject& o = scene.CreateObject("HookReticle", &canvas);
  auto& rect = o.AddComponent<RectTransform>();
  rect.Place({0, 0}, {0, 0}, {size, size});
  auto& ring = o.AddComponent<Image>();
  ring.sprite = Sprite::Ring("ReticleRing", thickness / size * 128.0f, 128);
  ring.color = color;
  ring.raycastTarget = false;  // never steal a press from the touch catcher

  if (dot > 0.0f) {
    SceneObject& d = scene.CreateObject("Dot", &o.transform());
    d.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {dot, dot});
    auto& img = d.AddComponent<Image>();
    img.sprite = Sprite::Circle("ReticleDot", 64);
    img.color = color;
    img.raycastTarget = false;
  }

  auto& indicator = o.AddComponent<HookTargetIndicator>();
  indicator.rect = &rect;
  o.SetActive(false);
  return indicator;
}

}  // namespace qm
