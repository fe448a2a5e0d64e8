// The rope's placement, lean, hook position and blend-shape weights, on the
// real skinned mesh renderer and the shipped rope data.

#include <gtest/gtest.h>

#include <cmath>

#include "game/player/Rope.h"
#include "game/player/RopeRig.h"
#include "platform/core/DataFile.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace qm {
namespace {

// Builds a fresh rope for each test. The scene owns it, and the raw pointers are only valid while
// the scene lives.
class RopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rope = &BuildRope(scene);
    smr = rope->meshRenderer;
    // A fatal failure in SetUp keeps the test body from running, so the tests can use smr without
    // checking it.
    ASSERT_NE(smr, nullptr);
  }
  // The rope runs along its local z. Its scale there is the drawn-out distance less hookSize,
  // which leaves room for the hook at the end.
  float lengthScale() const { return rope->transform().localScale().z; }

  Scene scene;
  Rope* rope = nullptr;
  SkinnedMeshRenderer* smr = nullptr;
};

TEST_F(RopeTest, NotDrawnOutIsFullyCoiledAndMirroredByTheHook) {
  rope->hookSize = 0.3f;
  const Vector3 start{1, 2, 0};
  rope->LinkPointsVisually(start, {1, 9, 0}, 0.0f);
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(Rope::CoilShapeKey), 100.0f);
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(Rope::StretchShapeKey), 0.0f);
  // Nothing drawn out leaves 0 - 0.3. The negative scale is expected and flips the rope along its
  // axis.
  EXPECT_FLOAT_EQ(lengthScale(), -0.3f);
  EXPECT_EQ(rope->GrapplePos(), start);
}

TEST_F(RopeTest, HalfDrawnOutPlacesTheHookHalfway) {
  rope->hookSize = 0.3f;
  const Vector3 start{0, 0, 0}, end{6, 8, 0};  // 10 apart
  rope->LinkPointsVisually(start, end, 0.5f);
  // The coil weight is 100 * (1 - amount), so it falls as the rope comes out.
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(Rope::CoilShapeKey), 50.0f);
  // Half of 10 is 5, less the 0.3 hook. The grapple position below is not shortened by the hook
  // and stays at the full 5.
  EXPECT_NEAR(lengthScale(), 4.7f, 1e-5f);
  EXPECT_NEAR(Vector3::Distance(rope->GrapplePos(), start), 5.0f, 1e-5f);
  EXPECT_NEAR(rope->GrapplePos().x, 3.0f, 1e-5f);
  EXPECT_NEAR(rope->GrapplePos().y, 4.0f, 1e-5f);
  // Placed at the pack, forward axis on the hook.
  EXPECT_EQ(rope->transform().position(), start);
  const Vector3 f = rope->transform().forward();
  EXPECT_NEAR(f.x, 0.6f, 1e-5f);
  EXPECT_NEAR(f.y, 0.8f, 1e-5f);
}

// Amounts beyond 0..1 act as the nearest end: 3 places the hook on the target, -1 leaves it at the
// start.
TEST_F(RopeTest, AmountIsClamped) {
  rope->LinkPointsVisually({0, 0, 0}, {0, 4, 0}, 3.0f);
  EXPECT_EQ(rope->GrapplePos(), Vector3(0, 4, 0));
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(Rope::CoilShapeKey), 0.0f);
  rope->LinkPointsVisually({0, 0, 0}, {0, 4, 0}, -1.0f);
  EXPECT_EQ(rope->GrapplePos(), Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(Rope::CoilShapeKey), 100.0f);
}

// One row of the lean table. Angles are in degrees, and stretch is the raw blend-shape weight,
// which runs from 0 to 1 here and not to 100.
struct LeanCase {
  const char* name;
  float hookDegreesFromUp;  // positive: ahead (towards +x)
  float amount;
  float angle;
  float stretch;
};

// RopeTest is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RopeLean : public RopeTest, public ::testing::WithParamInterface<LeanCase> {};

TEST_P(RopeLean, AngleAndStretch) {
  const LeanCase& c = GetParam();
  const float a = c.hookDegreesFromUp * Mathf::Deg2Rad;
  for (float below : {1.0f, -1.0f}) {  // above and below give the same lean
    const Vector3 start{2, 1, 0};
    // Measured from up, so the sine goes to x and the cosine to y. With below at -1 only y flips,
    // and the lean keeps the sign of x.
    const Vector3 end = start + Vector3(std::sin(a), below * std::cos(a), 0) * 7.0f;
    rope->LinkPointsVisually(start, end, c.amount);
    EXPECT_NEAR(rope->angle, c.angle, 1e-3f) << c.name;
    EXPECT_NEAR(smr->GetBlendShapeWeight(Rope::StretchShapeKey), c.stretch, 1e-4f) << c.name;
  }
}

// Stretch grows with the forward lean and is full at 45 degrees: 22.5 / 45 = 0.5, and 70 stays at
// 1. A backward lean gives 0, and so does any lean before the rope is fully out, as the 0.99 row
// shows.
INSTANTIATE_TEST_SUITE_P(Table, RopeLean,
                         ::testing::Values(LeanCase{"straight_up", 0, 1, 0, 0},
                                           LeanCase{"slightly_ahead", 22.5f, 1, 22.5f, 0.5f},
                                           LeanCase{"at_45_ahead", 45, 1, 45, 1}, LeanCase{"far_ahead", 70, 1, 70, 1},
                                           LeanCase{"level_ahead", 90, 1, 90, 1}, LeanCase{"behind", -30, 1, -30, 0},
                                           LeanCase{"ahead_but_still_uncoiling", 60, 0.99f, 60, 0}),
                         [](const ::testing::TestParamInfo<LeanCase>& i) { return std::string(i.param.name); });

TEST_F(RopeTest, EqualEndsStandLevelAndKeepTheLastAim) {
  // Gives the rope a known aim first. Equal ends have no direction to look along, so the second
  // call must keep this rotation and not produce NaN from a zero-length vector.
  rope->LinkPointsVisually({0, 0, 0}, {3, 4, 0}, 1.0f);
  const Quaternion aimed = rope->transform().rotation();
  rope->LinkPointsVisually({5, 5, 0}, {5, 5, 0}, 1.0f);
  EXPECT_FLOAT_EQ(rope->angle, 90.0f);
  EXPECT_EQ(rope->GrapplePos(), Vector3(5, 5, 0));
  EXPECT_EQ(rope->transform().position(), Vector3(5, 5, 0));
  EXPECT_LT(Quaternion::Angle(rope->transform().rotation(), aimed), 1e-3f);
  EXPECT_FALSE(std::isnan(rope->transform().rotation().w));
}

TEST_F(RopeTest, StretchWeightOneShowsTheTautRope) {
  // The stretch shape only ever gets 0..1 of 100; at 1 the rope must look taut.
  auto doc = DataDocument::Load("rope.json");
  const RopeLook look = RopeLook::FromData(doc.root()["rope"]);
  // Sets the weights directly, past the rope's own logic, and returns the largest distance of a
  // deformed vertex from the z axis, along which the rope runs.
  auto radiusAt = [&](float stretch, float coil) {
    smr->SetBlendShapeWeight(Rope::StretchShapeKey, stretch);
    smr->SetBlendShapeWeight(Rope::CoilShapeKey, coil);
    float r = 0;
    for (const Vector3& v : smr->deformedVertices()) r = std::max(r, std::hypot(v.x, v.y));
    return r;
  };
  EXPECT_NEAR(radiusAt(0, 0), look.radius, 1e-4f);
  // Weight 1 already gives the whole thinning, so the shape's offsets must be sized for a weight
  // of 1 and not of 100.
  EXPECT_NEAR(radiusAt(1, 0), look.radius * (1.0f - look.stretchThinning), 1e-4f);
  EXPECT_GT(radiusAt(0, 100), look.coilRadius * 0.9f) << "a full coil winds well off the axis";
}

TEST_F(RopeTest, DrawnOutInFullTheRopeIsOneStraightLengthOfTheSameTube) {
  // Coming out, the rope draws the coil; drawn out, a straight tube with the
  // same outline and stretch, and a small share of the triangles.
  rope->LinkPointsVisually({0, 0, 0}, {2, 6, 0}, 0.6f);
  ASSERT_EQ(smr->sharedMesh(), rope->coiledMesh);
  // At 0.6 the coil weight is 40. Clearing it by hand gives the coiled mesh's outline when
  // uncoiled, the one the straight tube has to match.
  smr->SetBlendShapeWeight(Rope::CoilShapeKey, 0.0f);
  const Bounds coiledOutline = smr->localBounds();
  // The second lean is atan(4 / 6), about 33.7 degrees, so its stretch weight is about 0.75 and
  // the carry-over is checked with a value other than zero.
  for (float lean : {0.0f, 4.0f}) {  // hanging straight up, and leaning into a taut stretch
    rope->LinkPointsVisually({0, 0, 0}, {lean, 6, 0}, 1.0f);
    ASSERT_EQ(smr->sharedMesh(), rope->straightMesh);
    EXPECT_LT(rope->straightMesh->triangles.size() * 10, rope->coiledMesh->triangles.size());
    EXPECT_EQ(smr->GetBlendShapeWeight(Rope::StretchShapeKey), rope->stretchWeight()) << "the weights carry over";
  }
  // Back to straight up, since the leaning pass left a stretch that would thin the tube; the
  // coiled outline was taken with none.
  rope->LinkPointsVisually({0, 0, 0}, {0, 6, 0}, 1.0f);
  const Bounds straightOutline = smr->localBounds();
  EXPECT_LT((straightOutline.min() - coiledOutline.min()).magnitude(), 1e-5f);
  EXPECT_LT((straightOutline.max() - coiledOutline.max()).magnitude(), 1e-5f);
  // Reeled back in, the coil returns.
  rope->LinkPointsVisually({0, 0, 0}, {0, 6, 0}, 0.2f);
  EXPECT_EQ(smr->sharedMesh(), rope->coiledMesh);
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(Rope::CoilShapeKey), 80.0f);
}

TEST_F(RopeTest, ShowAndColourUseTheRopesOwnRenderer) {
  EXPECT_FALSE(smr->enabled()) << "built hidden";
  rope->Show(true);
  EXPECT_TRUE(smr->enabled());
  rope->Show(false);
  EXPECT_FALSE(smr->enabled());

  const Color shared = smr->sharedMaterialPtr()->GetColor(Material::BaseColor);
  // Kept from before SetColor, so the last check still looks at the shared material even if the
  // renderer has since moved to its own.
  auto sharedBefore = smr->sharedMaterialPtr();
  rope->SetColor({1, 0, 0, 1});
  EXPECT_EQ(smr->material().GetColor("_BaseColor"), Color(1, 0, 0, 1));
  EXPECT_EQ(sharedBefore->GetColor(Material::BaseColor), shared) << "the shared material is untouched";
}

// A bad value must throw a DataError whose path leads to the field. The look is the document root
// here, so the path is just /sides.
TEST(RopeData, BrokenLookNamesThePlace) {
  auto doc = DataDocument::FromText(
      R"({"radius": 0.05, "sides": 2, "rings": 8, "color": "#ffffff", "coil": {"turns": 3, "radius": 0.1},
          "stretch": {"thinning": 0.2}})",
      "rope.json");
  try {
    RopeLook::FromData(doc.root());
    // Reached only if nothing was thrown; without it, accepting the data would pass unnoticed.
    FAIL() << "a two-sided tube accepted";
  } catch (const DataError& e) {
    EXPECT_EQ(e.path, "/sides");
  }
}

}  // namespace
}  // namespace qm
