/*
 * Gives each test its own scene with a physics world in it, and short helpers that put objects,
 * boxes and balls into that scene. Tests build what they need with the helpers, advance it with
 * Steps and then read bodies and transforms. The layer collision matrix is shared beyond the
 * scene, so it is reset both before and after a test.
 */
#pragma once
// A real scene with a real Box2D world, stepped one fixed step at a time.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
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

namespace qm::test {

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    Layers::ResetCollisionMatrix();
    scene = std::make_unique<Scene>();
    world = &scene->AddSystem<PhysicsWorld2D>();
  }
  ~PhysicsTest() override {
    // The scene goes before the matrix is reset, so its world is not there to see that change. The
    // world pointer is borrowed and must not be used after this.
    scene.reset();
    Layers::ResetCollisionMatrix();
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene->RunFixedStep();
  }

  SceneObject& Object(const std::string& name, Vector2 at, Transform* parent = nullptr) {
    SceneObject& o = scene->CreateObject(name, parent);
    o.transform().SetPosition({at.x, at.y, 0});
    return o;
  }
  // A static box (no body): a floor, a ceiling, a wall.
  BoxCollider2D& StaticBox(const std::string& name, Vector2 at, Vector2 size, const char* layer = "Default") {
    SceneObject& o = Object(name, at);
    // Set before the collider is added, so the collider starts out on this layer.
    o.layer = Layers::LayerIndex(layer);
    return o.AddComponent<BoxCollider2D>(size);
  }
  Body2D& Ball(const std::string& name, Vector2 at, float radius = 0.5f, const char* layer = "Default") {
    SceneObject& o = Object(name, at);
    o.layer = Layers::LayerIndex(layer);
    Body2D& b = o.AddComponent<Body2D>();
    o.AddComponent<CircleCollider2D>(radius);
    return b;
  }
  static Vector2 XY(const Transform& t) {
    Vector3 p = t.position();
    return {p.x, p.y};
  }

  std::unique_ptr<Scene> scene;
  PhysicsWorld2D* world = nullptr;
};

}  // namespace qm::test
