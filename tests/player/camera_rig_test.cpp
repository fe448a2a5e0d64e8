// The camera rig's end-of-run moves, driven by their bool parameters.

#include <gtest/gtest.h>

#include "game/player/CameraRigAnimations.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/DataFile.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace qm {
namespace {

class CameraRigAnimationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AnimationSystem::Ensure(scene);
    SceneObject& root = scene.CreateObject("CameraRig");
    // The moves act on the local pose of this child, so they add to wherever the root stands.
    pivot = &scene.CreateObject("Pivot", &root.transform()).transform();
    anim = &root.AddComponent<AnimationController>();
    doc = DataDocument::Load("camera.json");
    moves = CameraRigAnimations::FromData(doc.root()["rigAnimations"]);
    AddCameraRigAnimations(*anim, *pivot, moves);
  }
  void RunSeconds(float s) {
    // The cast cuts off part frames, and the extra frame makes up for it: 0.05 s runs 4 frames,
    // slightly more than asked for and not less.
    for (int i = 0; i < static_cast<int>(s * 60.0f) + 1; ++i) scene.Frame(1.0 / 60.0);
  }
  static void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
  }

  Scene scene;
  Transform* pivot = nullptr;
  AnimationController* anim = nullptr;
  // An empty document to build the member with; SetUp replaces it with the real file.
  DataDocument doc = DataDocument::FromText("{}", "none");
  CameraRigAnimations moves;
};

TEST_F(CameraRigAnimationsTest, DrownedDipsTowardTheWaterAndHoldsUntilCleared) {
  ASSERT_LT(moves.drowned.position.y, 0.0f) << "the dip must go down, toward the water";
  RunSeconds(0.1f);
  EXPECT_TRUE(anim->IsInState("Idle"));
  anim->SetBool("Drowned", true);
  // Half a second past the end of the move, which shows that the last pose is held and doesn't
  // fall back to Idle by itself.
  RunSeconds(moves.drowned.length + 0.5f);
  EXPECT_TRUE(anim->IsInState("Drowned"));
  ExpectNear(pivot->localPosition(), moves.drowned.position);

  anim->SetBool("Drowned", false);
  // Four frames are enough for the whole way back, so clearing the bool returns the pivot to rest
  // almost at once, whatever the length of the move.
  RunSeconds(0.05f);
  EXPECT_TRUE(anim->IsInState("Idle"));
  ExpectNear(pivot->localPosition(), Vector3::zero());
  EXPECT_FLOAT_EQ(Quaternion::Angle(pivot->localRotation(), Quaternion::identity()), 0.0f);
}

TEST_F(CameraRigAnimationsTest, ElectrocutedTiltsWithoutMoving) {
  anim->SetBool("Electrocuted", true);
  RunSeconds(moves.electrocuted.length + 0.5f);
  EXPECT_TRUE(anim->IsInState("Electrocuted"));
  ExpectNear(pivot->localPosition(), moves.electrocuted.position);
  // The magnitude of the Euler angles equals the turn only when a single axis is used: (0, 0, 8)
  // is a turn of 8 degrees. A tilt about two axes in the data would need another check.
  EXPECT_NEAR(Quaternion::Angle(pivot->localRotation(), Quaternion::identity()),
              moves.electrocuted.rotation.magnitude(), 0.01f);

  anim->SetBool("Electrocuted", false);
  RunSeconds(0.05f);
  EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST(CameraRigAnimationsData, BrokenMoveNamesThePlace) {
  // The Drowned part is valid, so the path in the error has to single out the second move.
  auto doc = DataDocument::FromText(
      R"({"Drowned": {"length": 1, "progress": 1}, "Electrocuted": {"length": -1, "progress": 1}})", "camera.json");
  try {
    CameraRigAnimations::FromData(doc.root());
    // Reached only if no exception was thrown.
    FAIL() << "negative length accepted";
  } catch (const DataError& e) {
    EXPECT_EQ(e.path, "/Electrocuted/length");
  }
}

}  // namespace
}  // namespace qm
