#include "game/level/BlockTemplates.h"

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

void BuildParts(SceneObject& root, const BlockSpec& spec, SceneObject** perch) {
  for (const BlockPart& p : spec.parts) {
    SceneObject& o = root.scene().CreateObject(p.name, &root.transform());
    o.layer = p.layer;
    o.tag = p.tag;
    if (p.collider) AddCollider(o, p);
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

Template BlockTemplates::Make(std::shared_ptr<const BlockSpec> spec) {
  return {spec->name, [spec](SceneObject& root) {
            if (spec->kind == BlockSpec::Kind::Background) {
              root.AddComponent<BgBlock>().xSize = spec->xSize;
              BuildParts(root, *spec, nullptr);
              return;
            }
            auto& block = root.AddComponent<LevelBlock>();
            block.xSize = spec->xSize;
            SceneObject* perch = nullptr;
            BuildParts(root, *spec, &perch);
            if (spec->kind == BlockSpec::Kind::Start) AddStartAnimation(root, root.AddComponent<StartBlock>(), perch);
            // The pool puts a diamond at the marker's own offset from the
            // marker, so a marker at half the point shows its diamond there.
            for (size_t i = 0; i < spec->diamonds.size(); ++i) {
              SceneObject& m = root.scene().CreateObject("diamond" + std::to_string(i), &root.transform());
              m.transform().SetLocalPosition(Vector3(spec->diamonds[i] * 0.5f));
              block.diamondSpawns.push_back(&m.AddComponent<DiamondSpawn>());
            }
          }};
}

Template BlockTemplates::Diamond(float radius, Color colour) {
  (void)colour;
  return {"Diamond", [radius](SceneObject& root) {
            root.layer = Layers::LayerIndex("Diamond");
            root.AddComponent<CircleCollider2D>(radius).SetIsTrigger(true);
            root.AddComponent<qm::Diamond>();
          }};
}

}  // namespace qm
