// Our physics step against Box2D's bare step of the same world: 200 dynamic
// bodies in a walled pit over 300 static fixtures, 40 sensors, one distance
// joint. Reports the time ratio and heap allocations per step in steady
// state, measured in one run.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/PhysicsWorld2D.h"

#include "HeapCounter.h"

// Every heap allocation in the process is counted. GCC takes the replaced
// operators, once inlined, for a malloc/delete mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace qm {
namespace {

constexpr int kDynamic = 200, kStatic = 300, kSensors = 40;
constexpr float kDt = 0.02f;

// The layout both worlds are built from.
struct Layout {
  struct Box {
    float x, y, w, h;
  };
  Box statics[kStatic];
  float sensorX[kSensors], sensorY[kSensors];
  float bodyX[kDynamic], bodyY[kDynamic];
  Layout() {
    int n = 0;
    // Floor tiles, two walls of tiles, and pegs inside the pit.
    for (int i = 0; i < 60; ++i) statics[n++] = {-15 + 0.5f * static_cast<float>(i) + 0.25f, -0.25f, 0.5f, 0.5f};
    for (int i = 0; i < 60; ++i) statics[n++] = {-15.25f, 0.5f * static_cast<float>(i) + 0.25f, 0.5f, 0.5f};
    for (int i = 0; i < 60; ++i) statics[n++] = {15.25f, 0.5f * static_cast<float>(i) + 0.25f, 0.5f, 0.5f};
    for (int i = 0; n < kStatic; ++i)
      statics[n++] = {-13.5f + static_cast<float>(i % 30) * 0.9f, 6.0f + static_cast<float>(i / 30) * 3.0f, 0.2f, 0.2f};
    for (int i = 0; i < kSensors; ++i) {
      sensorX[i] = -12 + static_cast<float>(i % 10) * 2.6f;
      sensorY[i] = 1 + static_cast<float>(i / 10) * 1.5f;
    }
    for (int i = 0; i < kDynamic; ++i) {
      bodyX[i] = -13 + static_cast<float>(i % 20) * 1.35f;
      bodyY[i] = 2 + static_cast<float>(i / 20) * 1.2f;
    }
  }
};
const Layout& L() {
  static Layout l;
  return l;
}

// Box2D on its own.
struct BareWorld {
  b2World world{b2Vec2(0, -9.81f)};
  BareWorld() {
    world.SetAllowSleeping(false);
    const Layout& l = L();
    for (const auto& s : l.statics) {
      b2BodyDef d;
      d.position.Set(s.x, s.y);
      b2PolygonShape p;
      p.SetAsBox(s.w / 2, s.h / 2);
      b2FixtureDef f;
      f.shape = &p;
      f.density = 1;
      f.friction = 0.4f;  // our colliders' default
      world.CreateBody(&d)->CreateFixture(&f);
    }
    for (int i = 0; i < kSensors; ++i) {
      b2BodyDef d;
      d.position.Set(l.sensorX[i], l.sensorY[i]);
      b2CircleShape c;
      c.m_radius = 0.5f;
      b2FixtureDef f;
      f.shape = &c;
      f.isSensor = true;
      world.CreateBody(&d)->CreateFixture(&f);
    }
    b2BodyDef gd;
    b2Body* ground = world.CreateBody(&gd);
    for (int i = 0; i < kDynamic; ++i) {
      b2BodyDef d;
      d.type = b2_dynamicBody;
      d.position.Set(l.bodyX[i], l.bodyY[i]);
      d.angularDamping = 0.05f;
      b2Body* b = world.CreateBody(&d);
      b2FixtureDef f;
      b2CircleShape c;
      c.m_radius = 0.4f;
      b2PolygonShape p;
      p.SetAsBox(0.35f, 0.35f);
      f.shape = i % 2 ? static_cast<b2Shape*>(&p) : &c;
      f.density = 1;
      f.friction = 0.4f;
      b->CreateFixture(&f);
      if (i == 0) {
        b2DistanceJointDef j;
        j.bodyA = ground;
        j.bodyB = b;
        j.localAnchorA.Set(l.bodyX[0], l.bodyY[0] + 4);
        j.localAnchorB.SetZero();
        j.length = j.minLength = j.maxLength = 4;
        world.CreateJoint(&j);
      }
    }
  }
  void Step() { world.Step(kDt, 8, 3); }
};

// The same world through our components.
struct OurWorld {
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  PhysicsWorld2D* physics = &scene->AddSystem<PhysicsWorld2D>();
  OurWorld() {
    physics->SetAllowSleeping(false);
    const Layout& l = L();
    for (const auto& s : l.statics) {
      SceneObject& o = scene->CreateObject("tile");
      o.transform().SetPosition({s.x, s.y, 0});
      o.AddComponent<BoxCollider2D>(Vector2{s.w, s.h});
    }
    for (int i = 0; i < kSensors; ++i) {
      SceneObject& o = scene->CreateObject("gem");
      o.transform().SetPosition({l.sensorX[i], l.sensorY[i], 0});
      o.AddComponent<CircleCollider2D>(0.5f).SetIsTrigger(true);
    }
    for (int i = 0; i < kDynamic; ++i) {
      SceneObject& o = scene->CreateObject("body");
      o.transform().SetPosition({l.bodyX[i], l.bodyY[i], 0});
      // The mass a density of 1 gives the bare world's shapes.
      o.AddComponent<Body2D>().SetMass(i % 2 ? 0.7f * 0.7f : Mathf::PI * 0.4f * 0.4f);
      if (i % 2)
        o.AddComponent<BoxCollider2D>(Vector2{0.7f, 0.7f});
      else
        o.AddComponent<CircleCollider2D>(0.4f);
      if (i == 0) {
        auto& j = o.AddComponent<DistanceJoint2D>();
        j.SetAutoConfigureConnectedAnchor(false);
        j.SetAutoConfigureDistance(false);
        j.SetConnectedAnchor({l.bodyX[0], l.bodyY[0] + 4});
        j.SetDistance(4);
      }
    }
  }
  void Step() { physics->Step(kDt); }
};

void WarmUp(BareWorld& bare, OurWorld& ours) {
  for (int i = 0; i < 300; ++i) {
    bare.Step();
    ours.Step();
  }
}

void BM_BareBox2DStep(benchmark::State& state) {
  BareWorld bare;
  for (int i = 0; i < 300; ++i) bare.Step();
  for (auto _ : state) bare.Step();
}
BENCHMARK(BM_BareBox2DStep);

void BM_OurPhysicsStep(benchmark::State& state) {
  OurWorld ours;
  for (int i = 0; i < 300; ++i) ours.Step();
  long long before = bench::HeapAllocations();
  long long steps = 0;
  for (auto _ : state) {
    ours.Step();
    ++steps;
  }
  state.counters["allocs_per_step"] =
      static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(std::max(1LL, steps));
}
BENCHMARK(BM_OurPhysicsStep);

// Both worlds in one run, stepped in alternating blocks so that both see the
// same machine state: the ratio of our step to the bare step.
void BM_StepRatio(benchmark::State& state) {
  BareWorld bare;
  OurWorld ours;
  WarmUp(bare, ours);
  using Clock = std::chrono::steady_clock;
  double bareSeconds = 0, ourSeconds = 0;
  long long allocations = 0, ourSteps = 0;
  constexpr int kBlock = 50;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) bare.Step();
    auto t1 = Clock::now();
    long long a0 = bench::HeapAllocations();
    for (int i = 0; i < kBlock; ++i) ours.Step();
    auto t2 = Clock::now();
    allocations += bench::HeapAllocations() - a0;
    ourSteps += kBlock;
    bareSeconds += std::chrono::duration<double>(t1 - t0).count();
    ourSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = ourSeconds / bareSeconds;
  state.counters["bare_us_per_step"] = bareSeconds * 1e6 / static_cast<double>(ourSteps);
  state.counters["our_us_per_step"] = ourSeconds * 1e6 / static_cast<double>(ourSteps);
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(ourSteps);
  // The two worlds do the same work.
  state.counters["bare_contacts"] = bare.world.GetContactCount();
  state.counters["our_contacts"] = ours.physics->contactCount();
}
BENCHMARK(BM_StepRatio)->Iterations(40);

// The level's way of recycling: a block of colliders parked under an inactive
// pool holder and brought back somewhere else, every step.
void BM_RecycleBlockStep(benchmark::State& state) {
  OurWorld ours;
  SceneObject& pool = ours.scene->CreateObject("pool");
  pool.SetActive(false);
  SceneObject& block = ours.scene->CreateObject("block");
  for (int i = 0; i < 6; ++i) {
    SceneObject& part = ours.scene->CreateObject("part", &block.transform());
    part.transform().SetLocalPosition({static_cast<float>(i), 20, 0});
    part.AddComponent<BoxCollider2D>(Vector2{1, 0.5f});
  }
  auto recycle = [&](int n) {
    block.transform().SetParent(&pool.transform());
    block.transform().SetParent(nullptr);
    block.transform().SetPosition({static_cast<float>(n % 7) * 2.0f - 7, 0, 0});
    ours.scene->RunFixedStep();  // the whole fixed step: the scene settles its enable lists too
  };
  for (int i = 0; i < 1000; ++i) recycle(i);
  long long before = bench::HeapAllocations(), steps = 0;
  for (auto _ : state) recycle(static_cast<int>(steps++));
  state.counters["allocs_per_step"] =
      static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(std::max(1LL, steps));
}
BENCHMARK(BM_RecycleBlockStep);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
