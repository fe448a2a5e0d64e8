// A physics sandbox for --scene physics: a swinging body that hooks a rope
// into the ceiling with a ray, pulls itself up and lets go, boxes tumbling
// down a slope, a sensor row, and a ragdoll that falls every few seconds.
// The physics overlay is always on here.

#include <map>

#include <nlohmann/json.hpp>

#include "app/Scenes.h"
#include "platform/app/Engine.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/RagdollLimb.h"
#include "platform/physics/RagdollWorld.h"
#include "platform/render/Camera.h"

namespace qm {

namespace {

// Hooks, reels in for a second, lets go with a pull, hooks again.
class Swinger : public Component {
 public:
  // Must be set before the first fixed step, which uses it without a check.
  Body2D* body = nullptr;
  int hooks = 0, touches = 0;
  void FixedUpdate() override {
    PhysicsWorld2D& w = PhysicsWorld2D::For(scene());
    // The ray starts one unit to the right of the body and goes straight up, so the rope pulls it
    // sideways as well as up.
    Vector2 from = body->position() + Vector2{1, 0};
    auto hit = w.Raycast(from, {0, 1}, Mathf::Infinity, Layers::LayerMask("Ground"));
    float t = scene().time().time();
    if (!_joint && hit && t >= _nextHook) {
      // A new joint is made for each hook. The automatic settings go off first so that the anchor
      // and length set here are the ones used, and the rope starts at the present distance,
      // without a jerk.
      _joint = &gameObject().AddComponent<DistanceJoint2D>();
      _joint->SetAutoConfigureConnectedAnchor(false);
      _joint->SetAutoConfigureDistance(false);
      _joint->SetConnectedAnchor(hit->point);
      _joint->SetDistance((hit->point - body->position()).magnitude());
      // The rope is held for 1.2 seconds and the next hook waits at least 0.6 more, so a full
      // cycle takes 1.8 seconds or longer.
      _released = t + 1.2f;
      ++hooks;
    } else if (_joint && t < _released) {
      // Reeling in takes 3 units a second and stops at 1.5. A rope of 6 units is down to about 2.4
      // when it is let go.
      _joint->SetDistance(std::max(1.5f, _joint->distance() - 3 * scene().time().deltaTime()));
    } else if (_joint) {
      // The direction has to be read before the joint is destroyed, since the anchor is taken from
      // it.
      Vector2 along = (_joint->connectedAnchor() - body->position()).normalized();
      body->AddForce(along * 150);
      scene().DestroyImmediate(*_joint);
      // A null _joint is what tells the next step that there is no rope, and the old pointer must
      // not be used again.
      _joint = nullptr;
      _nextHook = t + 0.6f;
    }
    // Keep it on the screen.
    if (body->position().y < -8 || std::fabs(body->position().x) > 6) {
      // These are the same position and speed the body is given when the scene is built.
      body->SetPosition({-2, 2});
      body->SetVelocity({2, 0});
    }
  }
  void OnCollisionEnter2D(const Collision2D&) override { ++touches; }

 private:
  DistanceJoint2D* _joint = nullptr;
  float _released = 0, _nextHook = 0;
};

// Holds the figure in its rest pose for a second, lets it fall for 2.5 seconds and starts over.
// The limbs and the figure must be set and Capture called before Start, because the first pass
// already reads the stored pose.
class RagdollCycle : public Component {
 public:
  std::vector<RagdollLimb*> limbs;
  Transform* figure = nullptr;
  void Start() override { StartRoutine(Cycle()); }
  Routine Cycle() {
    for (;;) {
      // The limbs are made kinematic and the simulation stopped before they are moved, so that
      // physics does not work against the new pose.
      Set(false);
      figure->SetPosition({3, 3, 0});
      for (RagdollLimb* l : limbs) l->transform().SetLocalPositionAndRotation(_rest[l].first, _rest[l].second);
      co_await WaitSeconds{1.0f};
      Set(true);
      co_await WaitSeconds{2.5f};
    }
  }
  // Call it once limbs is filled and the figure stands in its rest pose. A limb left out would get
  // a default entry from the map when Cycle looks it up.
  void Capture() {
    for (RagdollLimb* l : limbs) _rest[l] = {l->transform().localPosition(), l->transform().localRotation()};
  }

 private:
  // The simulation switch belongs to the scene's whole ragdoll world, so another ragdoll in the
  // scene would stop and start with this one. Switching on also tosses the limbs up and to the
  // left; switching off clears their speed.
  void Set(bool on) {
    RagdollWorld::For(scene()).SetAutoSimulation(on);
    for (RagdollLimb* l : limbs) {
      l->SetKinematic(!on);
      l->SetUseGravity(on);
      l->SetVelocity(on ? Vector3{-1.5f, 2, 0} : Vector3{});
    }
  }
  std::map<RagdollLimb*, std::pair<Vector3, Quaternion>> _rest;
};

// Gives the object its place, angle and layer only. The caller adds the collider, and a Body2D if
// the object is to move.
SceneObject& Solid(Scene& s, const char* name, Vector2 at, float angle, const char* layer) {
  SceneObject& o = s.CreateObject(name);
  o.transform().SetPosition({at.x, at.y, 0});
  o.transform().SetEulerAngles({0, 0, angle});
  o.layer = Layers::LayerIndex(layer);
  return o;
}

}  // namespace

// Nothing here reports a failure, so the error text stays untouched and the result is true.
bool BuildPhysicsScene(Engine& engine, std::string&) {
  Scene& scene = engine.scene();
  scene.time().SetTargetFrameRate(60);
  PhysicsWorld2D::For(scene);
  RagdollWorld::For(scene);

  SceneObject& camObj = scene.CreateObject("Main Camera");
  camObj.tag = "MainCamera";
  camObj.transform().SetPosition({0, 0, -10});
  Camera& cam = camObj.AddComponent<Camera>();
  cam.fieldOfView = 90;
  cam.clearColor = {0.08f, 0.09f, 0.12f, 1};

  // The course: a ceiling to hook, a floor, a slope, a cup, a hazard wire.
  Solid(scene, "Ceiling", {0, 8}, 0, "Ground").AddComponent<BoxCollider2D>(Vector2{12, 1});
  Solid(scene, "Floor", {0, -7}, 0, "Ground")
      .AddComponent<EdgeCollider2D>(std::vector<Vector2>{{-6, 0}, {-3, -0.5f}, {0, 0}, {3, -0.5f}, {6, 0}});
  Solid(scene, "Walls", {0, 0}, 0, "Ground")
      .AddComponent<EdgeCollider2D>(std::vector<Vector2>{{-5.4f, 8}, {-5.4f, -7}});
  Solid(scene, "Walls", {0, 0}, 0, "Ground").AddComponent<EdgeCollider2D>(std::vector<Vector2>{{5.4f, 8}, {5.4f, -7}});
  Solid(scene, "Slope", {2.5f, 0}, -25, "Ground").AddComponent<BoxCollider2D>(Vector2{5, 0.4f});
  Solid(scene, "Cup", {-3.5f, -5}, 0, "Ground")
      .AddComponent<PolygonCollider2D>(std::vector<Vector2>{
          {-1.5f, 0}, {1.5f, 0}, {1.5f, 1.5f}, {1, 1.5f}, {1, 0.5f}, {-1, 0.5f}, {-1, 1.5f}, {-1.5f, 1.5f}});
  SceneObject& wire = Solid(scene, "Wire", {0, -3}, 0, "Hazard");
  wire.tag = "DeadlyTouch";
  wire.AddComponent<BoxCollider2D>(Vector2{2, 0.2f});
  for (int i = 0; i < 5; ++i) {
    SceneObject& gem = Solid(scene, "Gem", {-4 + 1.2f * static_cast<float>(i), 4}, 45, "Diamond");
    gem.AddComponent<BoxCollider2D>(Vector2{0.4f, 0.4f}).SetIsTrigger(true);
  }

  // The swinging body.
  SceneObject& player = Solid(scene, "Player", {-2, 2}, 0, "Player");
  player.tag = "Player";
  Body2D& body = player.AddComponent<Body2D>();
  player.AddComponent<CircleCollider2D>(0.4f);
  auto& swinger = player.AddComponent<Swinger>();
  swinger.body = &body;
  body.SetVelocity({2, 0});

  // Boxes tumbling down the slope.
  for (int i = 0; i < 6; ++i) {
    // Two rows of three, each crate turned 10 degrees more than the last. Crate 4 is in column 1
    // of row 1, at (2.2, 4) and 40 degrees.
    SceneObject& crate = Solid(scene, "Crate", {1.5f + 0.7f * static_cast<float>(i % 3), 3 + static_cast<float>(i / 3)},
                               10.0f * static_cast<float>(i), "Default");
    crate.AddComponent<Body2D>();
    crate.AddComponent<BoxCollider2D>(Vector2{0.5f, 0.5f});
  }

  // A little figure of four limbs.
  SceneObject& figure = scene.CreateObject("Figure");
  figure.transform().SetPosition({3, 3, 0});
  // Places a limb relative to its parent transform and links it to the limb above, which is null
  // for the torso. The centre hangs below the joint by default, at -0.18 for a height of 0.6; the
  // torso and head are given centres above theirs afterwards.
  auto limb = [&](const char* name, Transform& parent, Vector3 at, RagdollLimb* up, float height) -> RagdollLimb& {
    SceneObject& o = scene.CreateObject(name, &parent);
    o.transform().SetLocalPosition(at);
    auto& l = o.AddComponent<RagdollLimb>();
    l.parentLimb = up;
    l.height = height;
    l.radius = 0.12f;
    l.center = {0, -height * 0.5f + 0.12f, 0};
    return l;
  };
  auto& cycle = figure.AddComponent<RagdollCycle>();
  RagdollLimb& torso = limb("Torso", figure.transform(), {0, 0, 0}, nullptr, 0.8f);
  torso.center = {0, 0.28f, 0};
  // The head must stay second, as its centre is set through index 1 below.
  cycle.limbs = {&torso, &limb("Head", torso.transform(), {0, 0.7f, 0}, &torso, 0.3f),
                 &limb("Arm", torso.transform(), {0.1f, 0.6f, 0}, &torso, 0.6f),
                 &limb("Leg", torso.transform(), {0, 0, 0}, &torso, 0.8f)};
  cycle.limbs[1]->center = {0, 0.15f, 0};
  cycle.figure = &figure.transform();
  // Comes after all four limbs are placed, so the pose stored is the one built here.
  cycle.Capture();

  // The callback keeps a reference to the component and reads the counts when it runs, so the
  // swinger must still exist by then.
  engine.AddSummary([&swinger] {
    nlohmann::json j;
    j["physics"] = {{"hooks", swinger.hooks}, {"touches", swinger.touches}};
    return j.dump();
  });
  EngineLog::Info("Physics sandbox: a swinging body, tumbling crates and a ragdoll (shown by --debug-physics)");
  return true;
}

}  // namespace qm
