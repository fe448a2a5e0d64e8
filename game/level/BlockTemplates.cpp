#include "game/level/BlockTemplates.h"

#include <algorithm>
#include <cmath>

#include "game/level/BgBlock.h"
#include "game/level/Diamond.h"
#include "game/level/DiamondSpawn.h"
#include "game/level/LevelBlock.h"
#include "game/level/StartBlock.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace qm {

namespace {

void AddCollider(SceneObject& o, const BlockPart& p) {
  switch (p.shape) {
    case BlockPart::Shape::Box: {
      Vector2 lo = p.points[0], hi = p.points[2];
      o.AddComponent<BoxCollider2D>(hi - lo, (lo + hi) * 0.5f);
      break;
    }
    case BlockPart::Shape::Polygon: o.AddComponent<PolygonCollider2D>(p.points); break;
    case BlockPart::Shape::Circle: o.AddComponent<CircleCollider2D>(p.radius, p.centre); break;
  }
}

// Rock and scenery take the light; electrified parts glow.
std::shared_ptr<Material> SolidMaterial() {
  static std::shared_ptr<Material> m = Material::Create("Course solid");
  return m;
}
std::shared_ptr<Material> LiveWireMaterial() {
  static std::shared_ptr<Material> m = [] {
    auto w = Material::Create("Course live wire");
    w->emission = Color{0.45f, 0.4f, 0.15f, 1};
    return w;
  }();
  return m;
}

std::vector<Vector2> Outline(const BlockPart& p) {
  if (p.shape != BlockPart::Shape::Circle) return p.points;
  std::vector<Vector2> out;
  for (int i = 0; i < 16; ++i) {
    float a = static_cast<float>(i) * (2.0f * Mathf::PI / 16.0f);
    out.push_back(p.centre + Vector2{std::cos(a), std::sin(a)} * p.radius);
  }
  return out;
}

bool IsLive(const BlockPart& p) { return p.tag == "DeadlyTouch"; }

// An electrified part: a dark casing the size of its collider, a glowing
// core set into it, and a bolt crackling down its long side.
constexpr Color kCasing{0.16f, 0.17f, 0.22f, 1};
constexpr Color kBolt{1.0f, 1.0f, 0.9f, 1};
constexpr float kCoreInset = 0.22f;

std::vector<Vector2> Inset(const std::vector<Vector2>& outline, float by) {
  Vector2 c;
  for (Vector2 p : outline) c += p;
  c = c / static_cast<float>(outline.size());
  std::vector<Vector2> out;
  for (Vector2 p : outline) {
    Vector2 d = p - c;
    float len = d.magnitude();
    out.push_back(len > by * 2 ? c + d * ((len - by) / len) : c + d * 0.5f);
  }
  return out;
}

std::vector<Vector3> Bolt(const std::vector<Vector2>& outline, float z) {
  Vector2 lo = outline[0], hi = outline[0];
  for (Vector2 p : outline) {
    lo = Vector2{std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = Vector2{std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const bool tall = hi.y - lo.y >= hi.x - lo.x;
  const float length = tall ? hi.y - lo.y : hi.x - lo.x, across = tall ? hi.x - lo.x : hi.y - lo.y;
  const int kinks = std::max(2, static_cast<int>(length / 0.7f));
  std::vector<Vector3> pts;
  for (int i = 0; i <= kinks; ++i) {
    float along = static_cast<float>(i) / static_cast<float>(kinks) * length;
    float side = (i % 2 ? 0.22f : -0.22f) * across;
    if (i == 0 || i == kinks) side = 0;
    Vector2 mid = (lo + hi) * 0.5f;
    pts.push_back(tall ? Vector3{mid.x + side, lo.y + along, z} : Vector3{lo.x + along, mid.y + side, z});
  }
  return pts;
}

// Meshes are made once per block definition and shared by its instances.
struct BlockLook {
  struct Part {
    std::shared_ptr<Mesh> body, core, bolt;
  };
  std::vector<Part> parts;
  explicit BlockLook(const BlockSpec& def) {
    for (const BlockPart& p : def.parts) {
      std::vector<Vector2> outline = Outline(p);
      if (!IsLive(p)) {
        parts.push_back({MeshBuilder::Prism(outline, p.depth, p.colour), nullptr, nullptr});
        continue;
      }
      Part look;
      look.body = MeshBuilder::Prism(outline, p.depth, kCasing);
      look.core = MeshBuilder::Prism(Inset(outline, kCoreInset), p.depth + 0.3f, p.colour);
      look.bolt = MeshBuilder::Strip(Bolt(Inset(outline, kCoreInset), -(p.depth + 0.3f) * 0.5f - 0.02f), 0.09f, kBolt);
      parts.push_back(look);
    }
  }
};

void BuildParts(SceneObject& root, const BlockSpec& def, const BlockLook& look, SceneObject** perch) {
  for (size_t i = 0; i < def.parts.size(); ++i) {
    const BlockPart& p = def.parts[i];
    SceneObject& o = root.scene().CreateObject(p.name, &root.transform());
    o.layer = p.layer;
    o.tag = p.tag;
    o.transform().SetLocalPosition({0, 0, p.z});
    if (p.collider) AddCollider(o, p);
    const BlockLook::Part& l = look.parts[i];
    o.AddComponent<MeshRenderer>(l.body, SolidMaterial());
    if (l.core) {
      SceneObject& core = root.scene().CreateObject("Core", &o.transform());
      core.AddComponent<MeshRenderer>(l.core, LiveWireMaterial());
      SceneObject& bolt = root.scene().CreateObject("Bolt", &o.transform());
      bolt.AddComponent<MeshRenderer>(l.bolt, LiveWireMaterial());
    }
    if (p.perch && perch) *perch = &o;
  }
}

// "Started" off: the perch holds the player; on: it drops out of the way.
void AddStartAnimation(SceneObject& root, StartBlock& start, SceneObject* perch) {
  auto& anim = root.AddComponent<AnimationController>();
  int started = anim.AddBool("Started");
  AnimLayer& layer = anim.AddLayer("Base");
  Transform* t = perch ? &perch->transform() : nullptr;
  AnimState& waiting = anim.AddState(layer, "Waiting");
  AnimState& go = anim.AddState(layer, "Go", BlockTemplates::kPerchDropSeconds);
  if (t) {
    waiting.MoveLocal(t, Vector3::zero(), Vector3::zero(), Curve::Constant(0));
    go.MoveLocal(t, Vector3::zero(), {0, -BlockTemplates::kPerchDrop, 0},
                 Curve({{0, 0, 0, 0}, {BlockTemplates::kPerchDropSeconds, 1, 2.5f, 0}}));
  }
  anim.AddTransition(layer, "Waiting", "Go").When(started);
  anim.AddTransition(layer, "Go", "Waiting").WhenNot(started);
  start.startAnim = &anim;
}

}  // namespace

Template BlockTemplates::Make(std::shared_ptr<const BlockSpec> def) {
  auto look = std::make_shared<BlockLook>(*def);
  return {def->name, [def, look](SceneObject& root) {
            if (def->kind == BlockSpec::Kind::Background) {
              root.AddComponent<BgBlock>().xSize = def->xSize;
              BuildParts(root, *def, *look, nullptr);
              return;
            }
            auto& block = root.AddComponent<LevelBlock>();
            block.xSize = def->xSize;
            SceneObject* perch = nullptr;
            BuildParts(root, *def, *look, &perch);
            if (def->kind == BlockSpec::Kind::Start) AddStartAnimation(root, root.AddComponent<StartBlock>(), perch);
            // The pool puts a diamond at the marker's own offset from the
            // marker, so a marker at half the point shows its diamond there.
            for (size_t i = 0; i < def->diamonds.size(); ++i) {
              SceneObject& m = root.scene().CreateObject("diamond" + std::to_string(i), &root.transform());
              m.transform().SetLocalPosition(Vector3(def->diamonds[i] * 0.5f));
              block.diamondSpawns.push_back(&m.AddComponent<DiamondSpawn>());
            }
          }};
}

Template BlockTemplates::Diamond(float radius, Color colour) {
  auto mesh = MeshBuilder::Diamond(radius * 0.75f, radius * 1.7f, 6, colour);
  auto material = Material::Create("Diamond");
  material->emission = Color{colour.r * 0.35f, colour.g * 0.35f, colour.b * 0.35f, 1};
  return {"Diamond", [radius, colour, mesh, material](SceneObject& root) {
            root.layer = Layers::LayerIndex("Diamond");
            root.AddComponent<CircleCollider2D>(radius).SetIsTrigger(true);
            auto& d = root.AddComponent<qm::Diamond>();
            SceneObject& gem = root.scene().CreateObject("Gem", &root.transform());
            // Tilted a little so its facets catch the light.
            gem.transform().SetLocalEulerAngles({0, 25, 12});
            d.meshRender = &gem.AddComponent<MeshRenderer>(mesh, material);
            SceneObject& fx = root.scene().CreateObject("Sparkles", &root.transform());
            auto& sparkles = fx.AddComponent<ParticleSystem>();
            sparkles.duration = 0.5f;
            sparkles.bursts = {{0, 14}};
            sparkles.startLifetime = {0.3f, 0.6f};
            sparkles.startSpeed = {2.0f, 5.0f};
            sparkles.startSize = {0.1f, 0.22f};
            sparkles.startColor = colour;
            sparkles.spreadAngle = 180;
            sparkles.drag = 2.0f;
            sparkles.colorOverLifetime = Gradient({{0, Color::white()}, {1, Color{1, 1, 1, 0}}});
            d.sparkles = &sparkles;
          }};
}

}  // namespace qm
