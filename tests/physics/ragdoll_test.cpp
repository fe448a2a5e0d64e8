#include "PhysicsFixture.h"
#include "platform/physics/RagdollLimb.h"
#include "platform/physics/RagdollWorld.h"

namespace qm::test {
namespace {

// A small figure: hips with a torso above and a leg below, as bones.
class RagdollTest : public PhysicsTest {
 protected:
  RagdollTest() {
    ragdoll = &scene->AddSystem<RagdollWorld>();
    SceneObject& figure = Object("figure", {0, 5});
    hips = &Limb("hips", figure.transform(), {0, 0, 0}, nullptr);
    torso = &Limb("torso", hips->transform(), {0, 0.3f, 0}, hips);
    torso->center = {0, 0.3f, 0};
    leg = &Limb("leg", hips->transform(), {0, -0.1f, 0}, hips);
    leg->center = {0, -0.3f, 0};
    limbs = {hips, torso, leg};
  }

  RagdollLimb& Limb(const std::string& name, Transform& parent, Vector3 local, RagdollLimb* parentLimb) {
    SceneObject& o = scene->CreateObject(name, &parent);
    o.transform().SetLocalPosition(local);
    // Fields set after adding, as the scene builder does it.
    auto& l = o.AddComponent<RagdollLimb>();
    l.parentLimb = parentLimb;
    l.height = 0.6f;
    l.radius = 0.1f;
    return l;
  }

  // What the player does when the ragdoll takes over or is put away.
  void SetRagdollEnabled(bool on, Vector3 v) {
    ragdoll->SetAutoSimulation(on);
    for (RagdollLimb* l : limbs) {
      l->SetKinematic(!on);
      l->SetUseGravity(on);
      l->SetVelocity(v);
    }
  }

  RagdollWorld* ragdoll = nullptr;
  RagdollLimb *hips = nullptr, *torso = nullptr, *leg = nullptr;
  std::vector<RagdollLimb*> limbs;
};

TEST_F(RagdollTest, FallsOnlyWhileTheSwitchIsOn) {
  Steps(50);
  EXPECT_NEAR(hips->transform().position().y, 5, 1e-5f);
  // Let go of the limbs with the simulation still off: nothing moves.
  for (RagdollLimb* l : limbs) {
    l->SetKinematic(false);
    l->SetUseGravity(true);
  }
  Steps(50);
  EXPECT_NEAR(hips->transform().position().y, 5, 1e-5f);
  ragdoll->SetAutoSimulation(true);
  Steps(50);
  EXPECT_LT(hips->transform().position().y, 1);
  float y = hips->transform().position().y;
  ragdoll->SetAutoSimulation(false);
  Steps(20);
  EXPECT_FLOAT_EQ(hips->transform().position().y, y);
}

TEST_F(RagdollTest, KeepsTheVelocityItWasGivenWhenItTurnsOn) {
  SetRagdollEnabled(true, {3, 1, 0});
  for (RagdollLimb* l : limbs) {
    EXPECT_FLOAT_EQ(l->velocity().x, 3);
    EXPECT_FLOAT_EQ(l->velocity().z, 0);
  }
  Steps(1);
  EXPECT_NEAR(hips->velocity().x, 3, 0.05f);
  EXPECT_NEAR(hips->velocity().y, 1 - 9.81f * 0.02f, 0.05f);
  Steps(24);
  EXPECT_NEAR(hips->transform().position().x, 3 * 0.5f, 0.1f);
}

TEST_F(RagdollTest, LimbsStayJoinedWithinTheirLimitsAndTransformsFollow) {
  torso->lowerAngle = -30;
  torso->upperAngle = 30;
  SetRagdollEnabled(true, {0, 0, 0});
  torso->SetAngularVelocity({0, 0, 20});  // fling the torso round
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    // The torso's pivot stays where the hips hold it.
    Vector3 pivot = torso->transform().position();
    Vector3 held = hips->transform().TransformPoint({0, 0.3f, 0});
    ASSERT_NEAR((pivot - held).magnitude(), 0, 0.03f) << "step " << i;
    float bend = Mathf::DeltaAngle(hips->transform().eulerAngles().z, torso->transform().eulerAngles().z);
    ASSERT_LT(std::fabs(bend), 31) << "step " << i;
  }
  // Turned about z only: depth stays.
  EXPECT_FLOAT_EQ(torso->transform().position().z, 0);
}

TEST_F(RagdollTest, KinematicLimbsFollowTheirTransformsAndTurningOffHoldsThem) {
  SetRagdollEnabled(true, {0, 0, 0});
  Steps(20);
  SetRagdollEnabled(false, {0, 0, 0});
  // The animation poses the figure again; the limbs go along with it.
  hips->transform().SetPosition({2, 5, 0});
  Steps(20);
  EXPECT_EQ(hips->transform().position(), Vector3(2, 5, 0));
  EXPECT_EQ(hips->velocity(), Vector3(0, 0, 0));
  // On again from the new pose.
  SetRagdollEnabled(true, {0, 0, 0});
  Steps(1);
  EXPECT_NEAR(hips->transform().position().x, 2, 0.01f);
  EXPECT_LT(hips->transform().position().y, 5);
}

TEST_F(RagdollTest, DestroyingALimbIsSafe) {
  SetRagdollEnabled(true, {0, 0, 0});
  Steps(5);
  auto lines = [this] {
    size_t n = 0;
    ragdoll->DebugGeometry([&n](Vector2, Vector2, Color) { ++n; });
    return n;
  };
  ASSERT_GT(lines(), 0u);
  scene->DestroyImmediate(hips->gameObject());  // takes the children with it
  Steps(5);
  EXPECT_EQ(lines(), 0u) << "the limbs' bodies and hinges went with them";
  // The world goes on stepping: a limb made afterwards falls in it.
  SceneObject& root = Object("late figure", {0, 5});
  hips = &Limb("late", root.transform(), {0, 0, 0}, nullptr);
  limbs = {hips};
  Steps(1);
  SetRagdollEnabled(true, {0, 0, 0});
  Steps(20);
  EXPECT_LT(hips->transform().position().y, 4.5f);
  EXPECT_GT(lines(), 0u);
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

TEST_F(RagdollTest, ShapeFieldsSetAfterAddingAreTheOnesBuilt) {
  SceneObject& o = Object("chest", {10, 0});
  auto& chest = o.AddComponent<RagdollLimb>();
  chest.shape = RagdollLimb::Shape::Box;
  chest.size = {2, 1, 0.5f};
  Steps(1);  // made at the first step, held still while the ragdoll is off
  float minX = 1e9f, maxX = -1e9f;
  ragdoll->DebugGeometry([&](Vector2 a, Vector2 b, Color) {
    if (a.x < 5) return;  // the figure's limbs
    minX = std::min({minX, a.x, b.x});
    maxX = std::max({maxX, a.x, b.x});
  });
  EXPECT_NEAR(minX, 9, 0.02f);
  EXPECT_NEAR(maxX, 11, 0.02f);
}

}  // namespace
}  // namespace qm::test
