#include "game/level/BlockTemplates.h"

#include <algorithm>
#include <cmath>

#include "game/level/BgBlock.h"
#include "game/level/Diamond.h"
#include "game/level/DiamondSpawn.h"
#include "game/level/LevelBlock.h"
#include "game/level/StartBlock.h"
#include "game/scenery/LightFlicker.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace qm {

namespace {

void AddCollider(SceneObject& o, const BlockPart& p) {
  switch (p.shape) {
    case BlockPart::Shape::Box: {
      // Points 0 and 2 are opposite corners, with 0 the lower left: (0,0) and (4,2) give size
      // (4,2) and offset (2,1). Swapped corners would make the size negative.
      Vector2 lo = p.points[0], hi = p.points[2];
      o.AddComponent<BoxCollider2D>(hi - lo, (lo + hi) * 0.5f);
      break;
    }
    case BlockPart::Shape::Polygon: o.AddComponent<PolygonCollider2D>(p.points); break;
    case BlockPart::Shape::Circle: o.AddComponent<CircleCollider2D>(p.radius, p.centre); break;
  }
}

// The box around some points.
struct Extent {
  Vector2 lo, hi;
  Vector2 size() const { return hi - lo; }
  Vector2 mid() const { return (lo + hi) * 0.5f; }
};
Extent ExtentOf(const std::vector<Vector2>& points) {
  // Starts from the first point rather than from zero, which would stretch the box to the origin.
  // The list must therefore hold at least one point.
  Extent e{points[0], points[0]};
  for (Vector2 p : points) {
    e.lo = Vector2{std::min(e.lo.x, p.x), std::min(e.lo.y, p.y)};
    e.hi = Vector2{std::max(e.hi.x, p.x), std::max(e.hi.y, p.y)};
  }
  return e;
}

// A steady seed from a block's name, so its looks are the same every launch.
uint32_t NameSeed(const std::string& name, uint32_t start) {
  uint32_t seed = start;
  // Unsigned arithmetic simply wraps on long names, and the cast gives the same hash whether char
  // is signed or not. With start 17, "ab" gives 17*31+97 = 624, then 624*31+98 = 19442.
  for (char c : name) seed = seed * 31u + static_cast<uint8_t>(c);
  return seed;
}

// A circle becomes a 16-sided polygon, one corner each 22.5 degrees, for the mesh alone. Its
// collider stays a true circle, which the flat sides undercut by about 2% of the radius at most.
std::vector<Vector2> Outline(const BlockPart& p) {
  if (p.shape != BlockPart::Shape::Circle) return p.points;
  std::vector<Vector2> out;
  for (int i = 0; i < 16; ++i) {
    float a = static_cast<float>(i) * (2.0f * Mathf::PI / 16.0f);
    out.push_back(p.centre + Vector2{std::cos(a), std::sin(a)} * p.radius);
  }
  return out;
}

// The tag alone decides the look: a part with it gets casing, core, bolt and glow whatever its
// shape.
bool IsLive(const BlockPart& p) { return p.tag == "DeadlyTouch"; }

// An electrified part: a dark casing the size of its collider, a glowing
// core set into it, and a bolt crackling down its long side.
constexpr Color kCasing{0.16f, 0.17f, 0.22f, 1};
constexpr Color kBolt{1.0f, 1.0f, 0.9f, 1};
// Used for both the core and the bolt's path, so that the bolt stays within the core's outline.
constexpr float kCoreInset = 0.22f;

// Pulls each point towards the average of the points, not at right angles to the edges, so a long
// thin box loses mostly length.
std::vector<Vector2> Inset(const std::vector<Vector2>& outline, float by) {
  Vector2 c;
  for (Vector2 p : outline) c += p;
  c = c / static_cast<float>(outline.size());
  std::vector<Vector2> out;
  for (Vector2 p : outline) {
    Vector2 d = p - c;
    float len = d.magnitude();
    // Points within twice the inset go halfway instead, so they can't cross the centre and a zero
    // length is never divided by. With an inset of 0.22, a point 1 away ends at 0.78 and one 0.4
    // away at 0.2.
    out.push_back(len > by * 2 ? c + d * ((len - by) / len) : c + d * 0.5f);
  }
  return out;
}

// Runs a zigzag through the middle of the outline's bounding box, along its longer side, at one
// fixed z.
std::vector<Vector3> Bolt(const std::vector<Vector2>& outline, float z) {
  const Extent e = ExtentOf(outline);
  const Vector2 lo = e.lo, hi = e.hi;
  const bool tall = hi.y - lo.y >= hi.x - lo.x;
  const float length = tall ? hi.y - lo.y : hi.x - lo.x, across = tall ? hi.x - lo.x : hi.y - lo.y;
  // The number of segments, each about 0.7 long or a little more, and at least two so that there
  // is a bend. A length of 3 gives 4 segments and 5 points.
  const int kinks = std::max(2, static_cast<int>(length / 0.7f));
  std::vector<Vector3> pts;
  for (int i = 0; i <= kinks; ++i) {
    float along = static_cast<float>(i) / static_cast<float>(kinks) * length;
    // Inner points swing 22% of the width to alternate sides, while both ends sit on the middle
    // line. Four segments give 0, +, -, +, 0.
    float side = (i % 2 ? 0.22f : -0.22f) * across;
    if (i == 0 || i == kinks) side = 0;
    Vector2 mid = (lo + hi) * 0.5f;
    pts.push_back(tall ? Vector3{mid.x + side, lo.y + along, z} : Vector3{lo.x + along, mid.y + side, z});
  }
  return pts;
}

// A roof hangs from above the course; its lower edge faces the player.
bool IsRoof(const BlockPart& p) {
  // Checked before the points are read, since a circle is described by centre and radius. Taking
  // the smaller y of the two corners then finds the lower edge, which must lie above y = 0.
  if (p.shape != BlockPart::Shape::Box) return false;
  return std::min(p.points[0].y, p.points[2].y) > 0.0f;
}

Matrix4x4 At(Vector3 p, Vector3 eulerDegrees = {}) {
  return Matrix4x4::TRS(p, Quaternion::Euler(eulerDegrees), Vector3::one());
}

// A box part as rock: faces cut into cells for the lamps to light, darker
// towards the back; a roof also gets a pale lip along its lower edge and
// short teeth of rock hanging from it.
std::shared_ptr<Mesh> RockBox(const BlockPart& p, uint32_t seed) {
  const Extent e = ExtentOf(p.points);
  const Vector2 lo = e.lo, hi = e.hi, size = e.size(), mid = e.mid();
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Rock";
  // Built around the origin and moved to the part's middle in x and y when appended. The part's
  // own z is left out here because BuildParts puts it on the object.
  auto body = MeshBuilder::TiledBox({size.x, size.y, p.depth}, 1.6f, p.colour);
  for (size_t i = 0; i < body->vertices.size(); ++i) {
    // Maps z from -depth/2..depth/2 to 0..1, so the front keeps the full colour and the back drops
    // to 60% of it.
    const float back = (body->vertices[i].z + p.depth * 0.5f) / p.depth;  // 0 front, 1 back
    body->colors[i] = p.colour * (1.0f - 0.4f * back);
    // Scaling the colour can scale alpha with it, so alpha is put back to opaque.
    body->colors[i].a = 1;
  }
  mesh->Append(*body, At({mid.x, mid.y, 0}));
  if (IsRoof(p)) {
    Color lip = p.colour * 1.45f;
    lip.a = 1;
    // Spans from 0.04 below the roof's edge to 0.24 above it and stands out 0.125 at front and
    // back, so its faces don't coincide with the rock's. The collider is not changed by it.
    mesh->Append(*MeshBuilder::Box({size.x, 0.28f, p.depth + 0.25f}, lip), At({mid.x, lo.y + 0.1f, 0}));
    // Parts of a block get consecutive seeds; the large odd multiplier spreads them so that
    // neighbouring roofs don't start from nearly equal values.
    RandomSequence random(seed * 2654435761u + 1u);
    auto next = [&random] { return random.Next01(); };
    Color tooth = p.colour * 0.9f;
    tooth.a = 1;
    // The first tooth stands 0.8 to 2.3 in from the left, the next ones 1.6 to 4 apart, and none
    // within 0.6 of the right end, so a roof narrower than 1.4 gets none. Adding or reordering
    // draws in this loop changes the looks of existing roofs.
    for (float x = lo.x + 0.8f + next() * 1.5f; x < hi.x - 0.6f; x += 1.6f + next() * 2.4f) {
      const float length = 0.3f + next() * 0.55f, radius = 0.18f + next() * 0.2f;
      const float z = -p.depth * 0.5f + 0.35f + next() * 1.2f;
      // Turned over so the tip points down, and sunk 0.02 into the rock to leave no gap. A tooth
      // 0.5 long is centred 0.23 below the edge and reaches down to 0.48.
      mesh->Append(*MeshBuilder::Cone(length, radius, 5, tooth), At({x, lo.y - length * 0.5f + 0.02f, z}, {0, 0, 180}));
    }
  }
  mesh->Touch();
  return mesh;
}

// How far above the water an electrified part starts to darken into it, and
// how dark its foot gets (a share of the way to the deep water's colour).
constexpr float kSinkFade = 2.5f, kSinkDepth = 0.9f;

// An electrified box that reaches below `fadeFrom` is cut there into two
// stacked boxes, so that its lower one alone can darken along its height.
std::vector<std::vector<Vector2>> CutForFade(const BlockPart& p, const std::vector<Vector2>& outline, float fadeFrom) {
  const Extent e = ExtentOf(outline);
  if (p.shape != BlockPart::Shape::Box || e.lo.y >= fadeFrom || e.hi.y <= fadeFrom) return {outline};
  auto box = [](float x0, float y0, float x1, float y1) {
    return std::vector<Vector2>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};  // as a box part is read
  };
  return {box(e.lo.x, fadeFrom, e.hi.x, e.hi.y), box(e.lo.x, e.lo.y, e.hi.x, fadeFrom)};
}

// Tints every vertex below `fadeFrom` towards the deep water's colour, the
// more the deeper, down to `foot`.
void SinkInto(Mesh& m, float fadeFrom, float foot, Color deep) {
  if (foot >= fadeFrom) return;
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const float t = Mathf::Clamp01((fadeFrom - m.vertices[i].y) / (fadeFrom - foot)) * kSinkDepth;
    if (t <= 0) continue;
    Color& c = m.colors[i];
    const float a = c.a;
    c = Color::Lerp(c, deep, t);
    c.a = a;
  }
  m.Touch();
}

// The part of an electrified prism above where it starts to sink, and the
// part below (null when it does not reach the water), which darkens down to
// its foot.
struct LivePieces {
  std::shared_ptr<Mesh> above, below;
};
LivePieces LivePrism(const BlockPart& p, const std::vector<Vector2>& outline, float depth, Color colour,
                     const CourseMaterials& materials, Color glow = Color::clear()) {
  const float fadeFrom = materials.waterLine + kSinkFade;
  const float foot = ExtentOf(outline).lo.y;
  auto pieces = CutForFade(p, outline, fadeFrom);
  if (foot >= fadeFrom) return {MeshBuilder::Prism(outline, depth, colour), nullptr};
  if (pieces.size() == 1) {
    auto all = MeshBuilder::Prism(outline, depth, colour);
    SinkInto(*all, fadeFrom, foot, materials.submerged);
    return {nullptr, all};
  }
  // Drawn without the glow: its colour takes the glow in at the cut, so that
  // no seam shows, and loses it as it sinks.
  Color lifted{std::min(1.0f, colour.r + glow.r), std::min(1.0f, colour.g + glow.g), std::min(1.0f, colour.b + glow.b),
               colour.a};
  auto below = MeshBuilder::Prism(pieces[1], depth, lifted);
  SinkInto(*below, fadeFrom, foot, materials.submerged);
  return {MeshBuilder::Prism(pieces[0], depth, colour), below};
}

// One mesh of both pieces (the casing has no glow to leave out).
std::shared_ptr<Mesh> Whole(const LivePieces& l) {
  if (!l.below) return l.above;
  if (!l.above) return l.below;
  auto m = std::make_shared<Mesh>();
  m->name = "Live";
  m->Append(*l.above, Matrix4x4::identity());
  m->Append(*l.below, Matrix4x4::identity());
  m->Touch();
  return m;
}

// Meshes are made once per block definition and shared by its instances.
struct BlockLook {
  struct Part {
    std::shared_ptr<Mesh> body, core, bolt;
    std::shared_ptr<Mesh> sunkCore;  // the core's part in the water, drawn without the glow
  };
  std::vector<Part> parts;
  BlockLook(const BlockSpec& def, const CourseMaterials& materials) {
    uint32_t seed = NameSeed(def.name, 17);
    for (const BlockPart& p : def.parts) {
      ++seed;
      std::vector<Vector2> outline = Outline(p);
      if (!IsLive(p)) {
        const bool rock = def.kind != BlockSpec::Kind::Background && p.shape == BlockPart::Shape::Box && !p.perch;
        parts.push_back(
            {rock ? RockBox(p, seed) : MeshBuilder::Prism(outline, p.depth, p.colour), nullptr, nullptr, nullptr});
        continue;
      }
      Part look;
      const std::vector<Vector2> core = Inset(outline, kCoreInset);
      look.body = Whole(LivePrism(p, outline, p.depth, kCasing, materials));
      const LivePieces wire = LivePrism(p, core, p.depth + 0.3f, p.colour, materials, materials.liveWire->emission);
      look.core = wire.above;
      look.sunkCore = wire.below;
      auto bolt = MeshBuilder::Strip(Bolt(core, -(p.depth + 0.3f) * 0.5f - 0.02f), 0.09f, kBolt);
      SinkInto(*bolt, materials.waterLine + kSinkFade, ExtentOf(outline).lo.y, materials.submerged);
      look.bolt = bolt;
      parts.push_back(look);
    }
  }
};

// Lamps hang under roofs at least this wide, one per this much roof.
constexpr float kLampSpan = 16.0f, kLampMinWidth = 6.0f;
constexpr Color kLampColour{1.0f, 0.8f, 0.52f, 1};

void AddLamp(SceneObject& part, Vector3 at, uint32_t seed, const CourseMaterials& materials) {
  Scene& s = part.scene();
  SceneObject& lamp = s.CreateObject("Lamp", &part.transform());
  lamp.transform().SetLocalPosition(at);
  static const std::shared_ptr<Mesh> fitting = [] {
    auto m = std::make_shared<Mesh>();
    m->Append(*MeshBuilder::Box({0.05f, 1.1f, 0.05f}, {0.12f, 0.12f, 0.14f, 1}), At({0, 0.55f, 0}));
    m->Append(*MeshBuilder::Cone(0.3f, 0.3f, 8, {0.2f, 0.2f, 0.24f, 1}), At({0, 0.05f, 0}));
    m->Append(*MeshBuilder::Sphere(0.16f, 8, kLampColour * 1.2f), At({0, -0.12f, 0}));
    m->Touch();
    return m;
  }();
  lamp.AddComponent<MeshRenderer>(fitting, materials.lamp);
  SceneObject& glow = s.CreateObject("LampLight", &lamp.transform());
  glow.transform().SetLocalPosition({0, -0.3f, -0.4f});
  Light& light = glow.AddComponent<Light>();
  light.color = kLampColour;
  light.intensity = 2.4f;
  light.range = 8.0f;
  auto& flicker = glow.AddComponent<LightFlicker>();
  flicker.amountIntensity = 0.2f;
  flicker.amountRange = 0.5f;
  flicker.amountPos = 0.04f;
  flicker.speed = 0.5f;
  flicker.Seed(seed);
}

void BuildParts(SceneObject& root, const BlockSpec& def, const BlockLook& look, const CourseMaterials& materials,
                SceneObject** perch) {
  const bool backdrop = def.kind == BlockSpec::Kind::Background;
  const uint32_t seed = NameSeed(def.name, 5);
  for (size_t i = 0; i < def.parts.size(); ++i) {
    const BlockPart& p = def.parts[i];
    SceneObject& o = root.scene().CreateObject(p.name, &root.transform());
    o.layer = p.layer;
    o.tag = p.tag;
    o.transform().SetLocalPosition({0, 0, p.z});
    if (p.collider) AddCollider(o, p);
    const BlockLook::Part& l = look.parts[i];
    const bool roof = !backdrop && IsRoof(p) && !IsLive(p);
    o.AddComponent<MeshRenderer>(l.body, backdrop ? materials.backdrop : roof ? materials.roof : materials.rock);
    if (l.core || l.sunkCore) {
      if (l.core)
        root.scene().CreateObject("Core", &o.transform()).AddComponent<MeshRenderer>(l.core, materials.liveWire);
      if (l.sunkCore)
        root.scene()
            .CreateObject("SunkCore", &o.transform())
            .AddComponent<MeshRenderer>(l.sunkCore, materials.sunkWire);
      SceneObject& bolt = root.scene().CreateObject("Bolt", &o.transform());
      bolt.AddComponent<MeshRenderer>(l.bolt, materials.liveWire);
      // The live wire's glow on what is near it.
      const Extent e = ExtentOf(Outline(p));
      SceneObject& glow = root.scene().CreateObject("Glow", &o.transform());
      glow.transform().SetLocalPosition({e.mid().x, e.mid().y, -p.depth * 0.5f - 1.2f});
      Light& light = glow.AddComponent<Light>();
      light.color = p.colour;
      light.intensity = 0.75f;
      light.range = std::min(9.0f, 3.0f + 0.5f * std::max(e.size().x, e.size().y));
    }
    if (roof) {
      const Extent e = ExtentOf(p.points);
      const Vector2 lo = e.lo;
      const float width = e.size().x;
      if (width >= kLampMinWidth) {
        const int lamps = std::max(1, static_cast<int>(width / kLampSpan));
        for (int k = 0; k < lamps; ++k) {
          const float x = lo.x + width * (static_cast<float>(k) + 0.5f) / static_cast<float>(lamps);
          AddLamp(o, {x, lo.y - 1.1f, -p.depth * 0.5f - 0.5f}, seed + static_cast<uint32_t>(i * 7 + k), materials);
        }
      }
    }
    if (p.perch && perch) *perch = &o;
  }
}

// "Started" off: the perch holds the player; on: it drops out of the way.
void SetUpStartBlock(StartBlock& start, SceneObject* perch) {
  start.perch = perch ? &perch->transform() : nullptr;
  start.drop = BlockTemplates::kPerchDrop;
  start.dropSeconds = BlockTemplates::kPerchDropSeconds;
  start.dropCurve = Curve({{0, 0, 0, 0}, {BlockTemplates::kPerchDropSeconds, 1, 2.5f, 0}});
}

}  // namespace

Template BlockTemplates::Make(std::shared_ptr<const BlockSpec> def, std::shared_ptr<CourseMaterials> materials) {
  auto look = std::make_shared<BlockLook>(*def, *materials);
  return {def->name, [def, look, materials](SceneObject& root) {
            if (def->kind == BlockSpec::Kind::Background) {
              root.AddComponent<BgBlock>().xSize = def->xSize;
              BuildParts(root, *def, *look, *materials, nullptr);
              return;
            }
            auto& block = root.AddComponent<LevelBlock>();
            block.xSize = def->xSize;
            block.data = def;
            SceneObject* perch = nullptr;
            BuildParts(root, *def, *look, *materials, &perch);
            if (def->kind == BlockSpec::Kind::Start) SetUpStartBlock(root.AddComponent<StartBlock>(), perch);
            // The pool puts a diamond at the marker's own offset from the
            // marker, so a marker at half the point shows its diamond there.
            for (size_t i = 0; i < def->diamonds.size(); ++i) {
              SceneObject& m = root.scene().CreateObject("diamond" + std::to_string(i), &root.transform());
              m.transform().SetLocalPosition(Vector3(def->diamonds[i] * 0.5f));
              block.diamondSpawns.push_back(&m.AddComponent<DiamondSpawn>());
            }
          }};
}

Template BlockTemplates::Diamond(float radius, Color colour, DiamondPop pop) {
  auto mesh = MeshBuilder::Diamond(radius * 0.75f, radius * 1.7f, 6, colour);
  auto material = Material::Create("Diamond");
  material->emission = Color{colour.r * 0.35f, colour.g * 0.35f, colour.b * 0.35f, 1};
  auto ghostMesh = MeshBuilder::Diamond(radius * 0.75f, radius * 1.7f, 6, Color::white());
  auto ghostMaterial = Material::Create("DiamondPop", Color::Lerp(colour, Color::white(), 0.7f));
  ghostMaterial->lit = false;
  return {"Diamond", [radius, colour, mesh, material, ghostMesh, ghostMaterial, pop](SceneObject& root) {
            root.layer = Layers::LayerIndex("Diamond");
            root.AddComponent<CircleCollider2D>(radius).SetIsTrigger(true);
            auto& d = root.AddComponent<qm::Diamond>();
            SceneObject& gem = root.scene().CreateObject("Gem", &root.transform());
            // Tilted a little so its facets catch the light.
            gem.transform().SetLocalEulerAngles({0, 25, 12});
            d.meshRender = &gem.AddComponent<MeshRenderer>(mesh, material);
            SceneObject& ghost = root.scene().CreateObject("Pop", &root.transform());
            ghost.transform().SetLocalEulerAngles({0, 25, 12});
            d.popRender = &ghost.AddComponent<MeshRenderer>(ghostMesh, ghostMaterial);
            d.popRender->SetEnabled(false);
            d.popSeconds = pop.seconds;
            d.popScale = pop.scale;
            SceneObject& fx = root.scene().CreateObject("Sparkles", &root.transform());
            auto& sparkles = fx.AddComponent<ParticleSystem>();
            sparkles.duration = 0.5f;
            sparkles.bursts = {{0, pop.sparkles}};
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
