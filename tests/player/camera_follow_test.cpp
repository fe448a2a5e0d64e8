// Followers that keep a scene object with another along chosen axes.

#include <gtest/gtest.h>

#include "game/player/FollowTransform.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace qm {
namespace {

// Every case starts with the follower at (5, 5, 5), and an axis that is not followed has to keep
// its 5.
struct FollowCase {
  const char* name;
  bool maintainOffset;
  bool x, y, z;
  Vector3 expected;  // follower after the target moved from (1, 2, 3) to (11, 22, 33)
};

class FollowTransformCases : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowTransformCases, FollowsChosenAxes) {
  const FollowCase& c = GetParam();
  Scene scene;
  SceneObject& target = scene.CreateObject("Target");
  target.transform().SetPosition({1, 2, 3});
  SceneObject& follower = scene.CreateObject("Follower");
  follower.transform().SetPosition({5, 5, 5});
  auto& f = follower.AddComponent<FollowTransform>();
  // All settings are made before the first frame, since Start reads the two positions to work out
  // the offset.
  f.follow = &target.transform();
  f.maintainOffset = c.maintainOffset;
  f.followX = c.x;
  f.followY = c.y;
  f.followZ = c.z;

  scene.Frame(1.0 / 60.0);  // Start captures the offset
  target.transform().SetPosition({11, 22, 33});
  scene.Frame(1.0 / 60.0);
  const Vector3 p = follower.transform().position();
  EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.name;
  EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.name;
  EXPECT_FLOAT_EQ(p.z, c.expected.z) << c.name;
}

// The kept offset is (5, 5, 5) minus (1, 2, 3), that is (4, 3, 2). With the target at (11, 22, 33)
// the followed axes give 15, 25 and 35; without an offset the follower takes the target's own
// coordinate.
INSTANTIATE_TEST_SUITE_P(Table, FollowTransformCases,
                         ::testing::Values(FollowCase{"x only, no offset", false, true, false, false, {11, 5, 5}},
                                           FollowCase{"all axes, no offset", false, true, true, true, {11, 22, 33}},
                                           FollowCase{"x and z, kept offset", true, true, false, true, {15, 5, 35}},
                                           FollowCase{"y only, kept offset", true, false, true, false, {5, 25, 5}}),
                         [](const ::testing::TestParamInfo<FollowCase>& i) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so spaces and commas are replaced. Names must still differ
                           // afterwards, as duplicates are rejected.
                           std::string s = i.param.name;
                           for (char& ch : s)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return s;
                         });

}  // namespace
}  // namespace qm
