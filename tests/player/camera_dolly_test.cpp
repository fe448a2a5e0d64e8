// The follow camera on a real scene: a tracked body moved step by step, the
// motion tracker, the camera rig built from the shipped data.

#include <gtest/gtest.h>

#include "game/player/CameraRig.h"
#include "game/player/Dolly.h"
#include "game/player/MovingObject.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/DataFile.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

namespace qm {
namespace {

// Moves the tracked body by a fixed displacement every fixed step, before
// anything else reads it.
class StepMover : public Component {
 public:
  Vector3 perStep;
  // Runs ahead of the tracker and the dolly, so both see the position of the current step and not
  // of the one before.
  int executionOrder() const override { return -100000; }
  void FixedUpdate() override { transform().SetPosition(transform().position() + perStep); }
};

class DollyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An aspect of 0.5625, between the default tall and short ratios, so the left limit is
    // interpolated. The size is global and outlives the scene, hence the reset in TearDown.
    Screen::SetSize(540, 960);
    SceneObject& body = scene.CreateObject("Body");
    body.transform().SetPosition({0, 1, 0});
    mover = &body.AddComponent<StepMover>();
    tracker = &body.AddComponent<MovingObject>();  // no renderer: tracks the object itself
    rig = BuildCameraRig(scene, tracker, body.transform().position());
    // Taken before any step, so it holds the built offset with no following or look-ahead in it.
    framing = rig.root->transform().position() - body.transform().position();
    dolly = rig.dolly;
    dolly->followX = true;
    dolly->followY = true;
    // A limit far to the left unless a test sets one.
    dolly->minXPosForScreenShape.tallValue = -1000;
    dolly->minXPosForScreenShape.shortValue = -999;
  }
  void TearDown() override { Screen::SetSize(1080, 1920); }

  // One frame of one fixed step.
  void Step(int n = 1) {
    // Passing exactly one fixed timestep keeps frames and fixed steps one to one, so counts turn
    // into distances: 100 steps of 0.3 move the body 30 units.
    for (int i = 0; i < n; ++i) scene.Frame(scene.time().fixedDeltaTime());
  }
  Vector3 camPos() const { return rig.root->transform().position(); }
  float fov() const { return rig.camera->fieldOfView; }
  bool animBool(const char* name) const { return rig.anim->GetBool(AnimationController::StringToHash(name)); }

  Scene scene;
  StepMover* mover = nullptr;
  MovingObject* tracker = nullptr;
  CameraRig rig;
  Dolly* dolly = nullptr;
  Vector3 framing;  // camera minus body, as built
};

TEST_F(DollyTest, RigStandsAtTheFilesFramingAndIsTheMainCamera) {
  // The file is read again so that the expected values follow the data. framing.y is not compared,
  // because an optional height sets the camera's y by itself.
  const DataDocument doc = DataDocument::Load("camera.json");
  const DataNode cam = doc.root()["camera"];
  EXPECT_EQ(Camera::main(scene), rig.camera);
  EXPECT_FLOAT_EQ(framing.x, cam["framing"].asVector3().x);
  EXPECT_FLOAT_EQ(framing.z, cam["framing"].asVector3().z);
  if (cam.has("height")) {
    EXPECT_FLOAT_EQ(rig.root->transform().position().y, cam.Float("height"));
  }
  EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 60.0f);
}

TEST_F(DollyTest, ResetReturnsToWhereTheFirstStepPutIt) {
  dolly->followOffset = {0.5f, 0.25f, 0};  // makes the first step move the camera
  const Vector3 scenePos = camPos();
  Step();
  const Vector3 afterFirst = camPos();
  EXPECT_NE(afterFirst, scenePos);
  // The start position is recorded after the first step's follow, not when the rig is built, and
  // ResetDolly goes back to it.
  EXPECT_EQ(dolly->startPos(), afterFirst);

  mover->perStep = {0.3f, 0.05f, 0};
  Step(100);
  dolly->SetMode(Dolly::Mode::Drowned);
  Step(30);
  ASSERT_GT(fov(), 61.0f) << "the speed should have widened the view";
  ASSERT_TRUE(animBool("Drowned"));

  // No step runs between these two calls and the checks, so position, view and animation bools
  // have to be restored at once rather than eased back.
  dolly->ResetDolly();
  dolly->SetMode(Dolly::Mode::Normal);
  EXPECT_EQ(camPos(), afterFirst);
  EXPECT_FLOAT_EQ(fov(), 60.0f);
  EXPECT_FALSE(animBool("Drowned"));
  EXPECT_FALSE(animBool("Electrocuted"));
  EXPECT_EQ(dolly->mode(), Dolly::Mode::Normal);
}

TEST_F(DollyTest, NeverGoesLeftOfTheScreenShapeLimit) {
  dolly->minXPosForScreenShape = AspectCorrection{};  // defaults: 0 on tall screens, 1 on short ones
  dolly->minXPosForScreenShape.tallValue = 3.0f;
  dolly->minXPosForScreenShape.shortValue = 5.0f;
  // The values must be in place before the first step, because Start turns them into eval.
  Step();  // Start measures the 540x960 screen
  const float limit = dolly->minXPosForScreenShape.eval;
  // 0.5625 lies 0.35 of the way from 6/13 to 0.75, so the limit is 3 + 2 * 0.35 = 3.7.
  EXPECT_NEAR(limit, 3.0f + 2.0f * (0.5625f - 6.0f / 13.0f) / (0.75f - 6.0f / 13.0f), 1e-4f);

  mover->perStep = {-0.4f, 0, 0};
  // Checked after each step, as a brief overshoot that is pulled back later would not show at the
  // end.
  for (int i = 0; i < 200; ++i) {
    Step();
    ASSERT_GE(camPos().x, limit) << "step " << i;
  }
  EXPECT_FLOAT_EQ(camPos().x, limit) << "pinned at the limit while the body runs off to the left";
}

TEST_F(DollyTest, TeleportedAwayEasesToTheLastTrackedPointAndStops) {
  mover->perStep = {0.3f, 0, 0};
  Step(60);
  ASSERT_GT(fov(), 65.0f);
  dolly->SetMode(Dolly::Mode::TeleportedAway);
  // The followed point as it stands at the mode change; the camera must settle on this one.
  const Vector3 frozen = dolly->currentFollowPos();
  // The body travels another 60 units, well over the 30 asked for at the end.
  Step(200);  // the body keeps going; the camera must not
  const Vector3 settled = camPos();
  // The last tracked point plus the framing, with no look-ahead.
  EXPECT_NEAR(settled.x, frozen.x + framing.x, 1e-3f);
  EXPECT_NEAR(settled.y, frozen.y + framing.y, 1e-3f);
  Step(20);
  EXPECT_NEAR(camPos().x, settled.x, 1e-4f) << "stopped";
  EXPECT_NEAR(fov(), 60.0f, 0.01f);
  EXPECT_LT(settled.x, tracker->WorldPos().x - 30.0f) << "left the body behind";
}

TEST_F(DollyTest, HeightNeverChangesWithFollowYOff) {
  dolly->followY = false;
  const float y0 = camPos().y;
  // The body rises 10 units in 50 steps and then drops 30. The height is compared exactly, since
  // no rounding may creep into an axis that isn't followed.
  mover->perStep = {0.1f, 0.2f, 0};
  for (int i = 0; i < 50; ++i) {
    Step();
    ASSERT_EQ(camPos().y, y0);
  }
  mover->perStep = {0.1f, -0.6f, 0};
  Step(50);
  EXPECT_EQ(camPos().y, y0);
  EXPECT_GT(camPos().x, 5.0f) << "still follows along x";
}

struct FovCase {
  const char* name;
  float perStepX;
  Dolly::Mode mode;
  float expected;
};

class DollyFov : public DollyTest, public ::testing::WithParamInterface<FovCase> {};

TEST_P(DollyFov, FieldOfViewBySpeed) {
  const FovCase& c = GetParam();
  mover->perStep = {c.perStepX, 0, 0};
  // One step first, so that Start has run before the mode is set.
  Step();
  dolly->SetMode(c.mode);
  // Long enough for the eased view to settle to within 0.01 degrees.
  Step(150);
  EXPECT_NEAR(fov(), c.expected, 0.01f) << c.name;
}

// The view stays at 60 up to 0.15 a step and reaches 70 at 0.2, so 0.175, halfway, gives 65. Only
// speed to the right widens it. Electrocuted widens it even for a body that stands still.
INSTANTIATE_TEST_SUITE_P(Table, DollyFov,
                         ::testing::Values(FovCase{"standing", 0, Dolly::Mode::Normal, 60},
                                           FovCase{"slow", 0.15f, Dolly::Mode::Normal, 60},
                                           FovCase{"between", 0.175f, Dolly::Mode::Normal, 65},
                                           FovCase{"fast", 0.2f, Dolly::Mode::Normal, 70},
                                           FovCase{"faster", 0.5f, Dolly::Mode::Normal, 70},
                                           FovCase{"backwards", -0.3f, Dolly::Mode::Normal, 60},
                                           FovCase{"electrocuted_standing", 0, Dolly::Mode::Electrocuted, 70},
                                           FovCase{"drowned_fast", 0.3f, Dolly::Mode::Drowned, 70}),
                         [](const ::testing::TestParamInfo<FovCase>& i) { return std::string(i.param.name); });

TEST_F(DollyTest, ModesSetTheRigAnimation) {
  struct Case {
    Dolly::Mode mode;
    bool tilt;
    bool drowned, electrocuted;
  };
  // The order matters, as each case starts from the bools the one before left: the third, with the
  // tilt off, must clear the Electrocuted bool that the second set.
  const Case cases[] = {
      {Dolly::Mode::Drowned, true, true, false},
      {Dolly::Mode::Electrocuted, true, false, true},
      {Dolly::Mode::Electrocuted, false, false, false},
      {Dolly::Mode::Normal, true, false, false},
  };
  for (const Case& c : cases) {
    dolly->enableCameraTiltOnElectrocuted = c.tilt;
    dolly->SetMode(c.mode);
    EXPECT_EQ(animBool("Drowned"), c.drowned) << static_cast<int>(c.mode);
    EXPECT_EQ(animBool("Electrocuted"), c.electrocuted) << static_cast<int>(c.mode);
  }
  dolly->SetMode(Dolly::Mode::Drowned);
  dolly->SetMode(Dolly::Mode::TeleportedAway);
  EXPECT_TRUE(animBool("Drowned")) << "the finish line leaves the bools alone";
}

}  // namespace
}  // namespace qm
