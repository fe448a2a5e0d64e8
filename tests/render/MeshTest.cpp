/*
 * Checks generated geometry, mesh validation messages and colour blending on plain data, with no
 * scene or render device. The winding check lives in one helper that runs on shapes built around
 * the origin; the concave prism gets its own test, which sums cap areas instead. The size tests
 * read only bounds and index counts, and the last two tests feed hand-made input to Validate and
 * Evaluate.
 */
#include <gtest/gtest.h>

#include "platform/render/Gradient.h"
#include "platform/render/MeshBuilder.h"

namespace qm::test {

// Every face of a closed shape winds clockwise seen from outside: its normal
// (b - a) x (c - a) points away from the centre.
void ExpectOutwardFaces(const Mesh& m) {
  std::string error;
  // Validation comes first because the loop below uses the indices unchecked, and a bad one would
  // read outside the vertices.
  ASSERT_TRUE(m.Validate(error)) << error;
  ASSERT_FALSE(m.triangles.empty()) << m.name;
  for (size_t t = 0; t < m.triangles.size(); t += 3) {
    Vector3 a = m.vertices[static_cast<size_t>(m.triangles[t])],
            b = m.vertices[static_cast<size_t>(m.triangles[t + 1])],
            c = m.vertices[static_cast<size_t>(m.triangles[t + 2])];
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (n.sqrMagnitude() < 1e-12f) continue;  // a pole's sliver
    // The triangle's midpoint serves as the outward direction, which works for a convex shape with
    // the origin inside it.
    EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3.0f), 0.0f) << m.name << " triangle " << t / 3;
  }
}

TEST(MeshBuilderTest, ClosedShapesFaceOutward) {
  ExpectOutwardFaces(*MeshBuilder::Box({1, 2, 3}));
  ExpectOutwardFaces(*MeshBuilder::Capsule(2, 0.5f, 12));
  ExpectOutwardFaces(*MeshBuilder::Cylinder(1, 0.5f, 10));
  ExpectOutwardFaces(*MeshBuilder::Sphere(1, 12));
  ExpectOutwardFaces(*MeshBuilder::Diamond(0.5f, 1, 6));
  ExpectOutwardFaces(*MeshBuilder::Prism({{0, 1}, {-1, -1}, {1, -1}}, 1));
}

TEST(MeshBuilderTest, AConcavePrismCapsItsOutlineExactly) {
  // An L of area 3, given clockwise: the front cap faces -z and covers it all.
  auto m = MeshBuilder::Prism({{-1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, -1}, {-1, -1}}, 1);
  // The outline is a 2 by 2 square less its upper right unit square: 4 - 1 = 3. A triangle across
  // the notch would add to the sum, and a gap would take from it.
  float front = 0;
  for (size_t t = 0; t < m->triangles.size(); t += 3) {
    Vector3 a = m->vertices[static_cast<size_t>(m->triangles[t])],
            b = m->vertices[static_cast<size_t>(m->triangles[t + 1])],
            c = m->vertices[static_cast<size_t>(m->triangles[t + 2])];
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (a.z < 0 && b.z < 0 && c.z < 0) {
      EXPECT_LT(n.z, 0);
      // The cross product's length is twice the triangle's area.
      front += n.magnitude() * 0.5f;
    }
  }
  EXPECT_NEAR(front, 3.0f, 1e-5f);
}

TEST(MeshBuilderTest, ShapesHaveTheAskedSizes) {
  auto size = [](const std::shared_ptr<Mesh>& m) { return m->bounds().size(); };
  EXPECT_EQ(size(MeshBuilder::Box({1, 2, 3})), Vector3(1, 2, 3));
  Vector3 c = size(MeshBuilder::Capsule(3, 0.5f, 12));
  // The height of 3 includes the round ends; the width is twice the radius, 2 * 0.5 = 1.
  EXPECT_NEAR(c.y, 3, 1e-5f);
  EXPECT_NEAR(c.x, 1, 1e-5f);
  Vector3 t = size(MeshBuilder::Tube(0.1f, 6, 4));
  EXPECT_NEAR(t.z, 1, 1e-6f);  // unit length along +z
  EXPECT_EQ(MeshBuilder::Tube(0.1f, 6, 4)->bounds().min().z, 0.0f);
  // A strip keeps its width along a bend.
  auto strip = MeshBuilder::Strip({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0.2f);
  // Two segments of two triangles each: 4 * 3 = 12 indices.
  EXPECT_EQ(strip->triangles.size(), 12u);
  // The second segment runs up x = 1 and reaches half the width past it: 1 + 0.1 = 1.1.
  EXPECT_NEAR(strip->bounds().size().x, 1.1f, 1e-4f);  // butt ends, mitred corner
}

TEST(MeshTest, ValidateNamesTheBrokenRule) {
  Mesh m;
  m.name = "broken";
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.triangles = {0, 1, 3};
  std::string error;
  EXPECT_FALSE(m.Validate(error));
  EXPECT_NE(error.find("index 2 is 3"), std::string::npos) << error;
  m.triangles = {0, 1};
  EXPECT_FALSE(m.Validate(error));
  EXPECT_NE(error.find("whole number of triangles"), std::string::npos) << error;
  // Good indices again, so that the one colour for three vertices is the only rule broken.
  m.triangles = {0, 1, 2};
  m.colors = {Color::white()};
  EXPECT_FALSE(m.Validate(error));
  EXPECT_NE(error.find("colours"), std::string::npos) << error;
}

TEST(GradientTest, BlendsBetweenKeysAndHoldsTheEnds) {
  Gradient g({{1, {0, 0, 1, 0}}, {0, {1, 0, 0, 1}}});  // keys out of order
  EXPECT_EQ(g.Evaluate(-1), Color(1, 0, 0, 1));
  EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 0));
  // A quarter of the way from red to blue: red is 1 - 0.25 = 0.75, and alpha falls from 1 to 0 in
  // the same way.
  Color mid = g.Evaluate(0.25f);
  EXPECT_FLOAT_EQ(mid.r, 0.75f);
  EXPECT_FLOAT_EQ(mid.a, 0.75f);
}

}  // namespace qm::test
