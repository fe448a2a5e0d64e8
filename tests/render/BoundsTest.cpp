#include <cmath>

#include "RenderTestSupport.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace qm::test {

using RendererBounds = RenderFixture;

void ExpectBounds(const Bounds& b, Vector3 center, Vector3 extents, float tol = 1e-4f) {
  EXPECT_NEAR(b.center.x, center.x, tol);
  EXPECT_NEAR(b.center.y, center.y, tol);
  EXPECT_NEAR(b.center.z, center.z, tol);
  EXPECT_NEAR(b.extents.x, extents.x, tol);
  EXPECT_NEAR(b.extents.y, extents.y, tol);
  EXPECT_NEAR(b.extents.z, extents.z, tol);
}

TEST_F(RendererBounds, RotatedScaledAndNestedBoxes) {
  const float r2 = std::sqrt(2.0f);
  MeshRenderer& a = MakeBox({1, 2, 3}, {2, 2, 2}, Color::white());
  a.transform().SetRotation(Quaternion::Euler(0, 0, 45));
  ExpectBounds(a.bounds(), {1, 2, 3}, {r2, r2, 1});

  // Scale first, then the turn: a 4x2x2 box stood on its end.
  MeshRenderer& b = MakeBox({0, 0, 0}, {2, 2, 2}, Color::white());
  b.transform().SetLocalScale({2, 1, 1});
  b.transform().SetRotation(Quaternion::Euler(0, 0, 90));
  ExpectBounds(b.bounds(), {0, 0, 0}, {1, 2, 1});

  // A child of a scaled, turned, moved parent.
  SceneObject& parent = scene->CreateObject("Parent");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetRotation(Quaternion::Euler(0, 0, 90));
  parent.transform().SetLocalScale({2, 2, 2});
  MeshRenderer& c = MakeBox({0, 0, 0}, {1, 1, 1}, Color::white());
  c.transform().SetParent(&parent.transform(), false);
  c.transform().SetLocalPosition({1, 0, 0});
  c.transform().SetLocalScale({1, 3, 1});
  ExpectBounds(c.bounds(), {10, 2, 0}, {3, 1, 1});

  // Moving the parent moves the child's box: nothing stale is kept.
  parent.transform().SetPosition({0, 0, 0});
  ExpectBounds(c.bounds(), {0, 2, 0}, {3, 1, 1});
}

TEST_F(RendererBounds, AreExactNotTheBoxOfABox) {
  // A turned sphere's box stays as tight as the sphere's.
  SceneObject& o = scene->CreateObject("Ball");
  auto& ball = o.AddComponent<MeshRenderer>(MeshBuilder::Sphere(1.0f, 24), Material::Create("m"));
  o.transform().SetRotation(Quaternion::Euler(45, 30, 45));
  Bounds b = ball.bounds();
  for (float e : {b.extents.x, b.extents.y, b.extents.z}) {
    EXPECT_LE(e, 1.0001f);
    EXPECT_GE(e, 0.95f);
  }
}

TEST_F(RendererBounds, SkinnedBoundsFollowBlendWeights) {
  auto mesh = MeshBuilder::Quad({2, 2});
  std::vector<Vector3> up(mesh->vertices.size(), Vector3{0, 4, 0});
  mesh->AddBlendShape("Up", up);
  SceneObject& o = scene->CreateObject("Skin");
  auto& skin = o.AddComponent<SkinnedMeshRenderer>(mesh, Material::Create("m"));
  ExpectBounds(skin.bounds(), {0, 0, 0}, {1, 1, 0});
  skin.SetBlendShapeWeight("Up", 50);  // half the shape: 2 units up
  ExpectBounds(skin.bounds(), {0, 2, 0}, {1, 1, 0});
  EXPECT_FLOAT_EQ(skin.GetBlendShapeWeight(0), 50);
  skin.SetBlendShapeWeight("No such shape", 100);  // ignored
  skin.SetBlendShapeWeight(7, 100);                // ignored
  ExpectBounds(skin.bounds(), {0, 2, 0}, {1, 1, 0});
  // A mirrored length (negative scale) flips the box, it does not break it.
  o.transform().SetLocalScale({1, -1, 1});
  ExpectBounds(skin.bounds(), {0, -2, 0}, {1, 1, 0});
}

}  // namespace qm::test
