/*
 * Drives a controller through a real scene at a fixed frame length and checks when its states
 * change, which callbacks run and what the tracks write. A test builds a graph of layers, states
 * and transitions, sets parameters, then runs frames and looks at the result. Parameter changes
 * take effect at the controller's next step, so a frame must pass between setting one and seeing
 * the new state. A layer's first frame enters its default state at time zero, which is why elapsed
 * time is counted from the second frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace qm {
namespace {

// One frame is 0.02 s; the times given in the tests are frame counts multiplied by this.
constexpr double kFrame = 1.0 / 50.0;

// The members depend on their order: the scene must exist before the holder, and the holder before
// its controller. SetUp runs after all of them, so the animation system joins a scene that already
// has a controller in it.
struct AnimFixture : ::testing::Test {
  void SetUp() override { AnimationSystem::Ensure(scene); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kFrame);
  }
  Scene scene;
  SceneObject& holder = scene.CreateObject("Holder");
  AnimationController& anim = holder.AddComponent<AnimationController>();
  std::vector<std::string> log;
};

TEST_F(AnimFixture, TriggerStaysSetUntilATransitionConsumesIt) {
  int go = anim.AddTrigger("Go");
  int ready = anim.AddBool("Ready");
  AnimLayer& l = anim.AddLayer("Base");
  anim.AddState(l, "Idle");
  anim.AddState(l, "Waiting");
  anim.AddState(l, "Gone");
  anim.AddTransition(l, "Idle", "Waiting").When(ready);
  anim.AddTransition(l, "Waiting", "Gone").When(go);

  anim.SetTrigger(go);
  // Idle's one transition waits for "Ready", so five steps pass without using up the trigger.
  Frames(5);  // no transition from Idle uses it
  EXPECT_TRUE(anim.IsInState("Idle"));
  EXPECT_TRUE(anim.IsTriggerSet(go));

  anim.SetBool(ready, true);
  // Both conditions now hold, but the step that reaches Waiting does not go on to Gone. The
  // trigger survives until the next step, whose transition consumes it.
  Frames(1);
  EXPECT_TRUE(anim.IsInState("Waiting"));
  EXPECT_TRUE(anim.IsTriggerSet(go)) << "one transition per layer per step";
  Frames(1);
  EXPECT_TRUE(anim.IsInState("Gone"));
  EXPECT_FALSE(anim.IsTriggerSet(go));
}

TEST_F(AnimFixture, AnyStateComesFirstAndReentersItselfOnlyWhenAllowed) {
  int a = anim.AddTrigger("A");
  int b = anim.AddTrigger("B");
  int level = anim.AddFloat("Level");
  AnimLayer& l = anim.AddLayer("Base");
  anim.AddState(l, "Idle");
  anim.AddState(l, "High");
  anim.AddState(l, "Pulse", 0.5f);
  anim.AddTransition(l, "Idle", "High").WhenGreater(level, 2.0f);
  // ToSelf lets the trigger restart Pulse while Pulse is playing; the transition to Idle below
  // lacks it.
  anim.AddAnyStateTransition(l, "Pulse").When(a).ToSelf();
  anim.AddAnyStateTransition(l, "Idle").When(b);

  anim.SetFloat(level, 3.0f);
  anim.SetTrigger(a);  // any-state wins over Idle -> High
  Frames(1);
  EXPECT_TRUE(anim.IsInState("Pulse"));
  EXPECT_EQ(anim.entryCount(), 2);  // default entry + Pulse

  // Moves Pulse's time away from zero, so the zero checked below proves a restart.
  Frames(3);
  anim.SetTrigger(a);
  Frames(1);
  EXPECT_EQ(anim.entryCount(), 3) << "Pulse restarts itself";
  EXPECT_NEAR(anim.StateTime(), 0.0f, 1e-6f);

  anim.SetTrigger(b);
  Frames(1);
  EXPECT_TRUE(anim.IsInState("Idle"));
  // The level is still 3, above the threshold of 2, so Idle is left again at the next step.
  Frames(1);
  EXPECT_TRUE(anim.IsInState("High"));

  // B leads to Idle, which does not allow itself: the trigger waits.
  anim.SetFloat(level, 0.0f);
  anim.Play("Idle");
  anim.SetTrigger(b);
  // Read after Play, so the comparison covers just the entries made by the two frames.
  int64_t entries = anim.entryCount();
  Frames(2);
  EXPECT_EQ(anim.entryCount(), entries);
  EXPECT_TRUE(anim.IsTriggerSet(b));
}

TEST_F(AnimFixture, EventsFireOnceAtTheirTimesAndExitTimeMovesOn) {
  AnimLayer& l = anim.AddLayer("Base");
  anim.AddState(l, "Intro", 0.1f)
      .OnEnter([&] { log.push_back("enter"); })
      .Event(0.05f, [&] { log.push_back("mid"); })
      .OnEnd([&] { log.push_back("end"); });
  // On a looping state the enter callback is an event at time zero, so it runs at every wrap and
  // not just on entry. One-time work does not belong there.
  anim.AddState(l, "Shown", 0.04f, true).OnEnter([&] { log.push_back("loop"); });
  // The exit time is a fraction of the state's length, not seconds: 1.0 means the end of Intro, at
  // 0.1 s.
  anim.AddTransition(l, "Intro", "Shown").AtExitTime(1.0f);

  Frames(1);  // enters Intro
  EXPECT_EQ(log, (std::vector<std::string>{"enter"}));
  Frames(2);  // t = 0.04
  EXPECT_EQ(log.size(), 1u);
  Frames(1);  // t = 0.06
  EXPECT_EQ(log.back(), "mid");
  Frames(3);  // past t = 0.10: the end event, then the exit-time transition in the same step
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "mid", "end", "loop"}));
  EXPECT_TRUE(anim.IsInState("Shown"));
  log.clear();
  Frames(4);  // 0.08 s of a 0.04 s loop: its start event fires at each wrap
  EXPECT_EQ(log, (std::vector<std::string>{"loop", "loop"}));
}

TEST_F(AnimFixture, TracksWriteAlongCurvesFromTheValueCapturedAtEntry) {
  float alpha = 0.25f;
  int show = anim.AddBool("Show");
  AnimLayer& l = anim.AddLayer("Base");
  anim.AddState(l, "Hidden");
  // The getter is read on entry, not when the graph is built, so the fade starts from whatever the
  // value is then. With 0.25 captured, half way gives 0.25 + 0.75 * 0.5 = 0.625.
  anim.AddState(l, "FadeIn", 0.2f)
      .TweenFromCurrent([&] { return alpha; }, 1.0f, Curve::Linear(0, 0, 0.2f, 1), [&](float v) { alpha = v; });
  anim.AddTransition(l, "Hidden", "FadeIn").When(show);

  Frames(1);
  anim.SetBool(show, true);
  Frames(1);  // entered at t = 0: the captured value stands
  EXPECT_FLOAT_EQ(alpha, 0.25f);
  Frames(5);  // t = 0.1: half way from 0.25 to 1
  EXPECT_NEAR(alpha, 0.625f, 1e-4f);
  Frames(20);  // a non-looping state holds its last pose
  EXPECT_FLOAT_EQ(alpha, 1.0f);
  // A write from outside survives the next two steps, so a finished state no longer overwrites its
  // target.
  alpha = 0.5f;  // and, once played out, leaves the value to others
  Frames(2);
  EXPECT_FLOAT_EQ(alpha, 0.5f);

  Transform& t = scene.CreateObject("Moved").transform();
  // A second layer plays beside the first. Entered on one frame, it has run 25 * 0.02 = 0.5 s
  // after the next 25, half of the way to x = 10.
  AnimLayer& m = anim.AddLayer("Move");
  anim.AddState(m, "Slide", 1.0f).MoveLocal(&t, {0, 0, 0}, {10, 0, 0}, Curve::Linear(0, 0, 1, 1));
  Frames(1);  // the new layer enters its default state
  Frames(25);
  EXPECT_NEAR(t.localPosition().x, 5.0f, 1e-3f);
}

TEST_F(AnimFixture, AnEventThatJumpsTheLayerStopsTheOldStatesEvents) {
  AnimLayer& l = anim.AddLayer("Base");
  anim.AddState(l, "A", 1.0f)
      .OnEnter([&] {
        log.push_back("A");
        // Play takes effect inside the callback: B is entered at once, and A's remaining enter
        // callback is dropped. Without that, "A-late" would run for a state that has already been
        // left.
        anim.Play("B");
      })
      .OnEnter([&] { log.push_back("A-late"); });
  anim.AddState(l, "B").OnEnter([&] { log.push_back("B"); });
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(anim.IsInState("B"));
}

// Steps happen in the animation phase: after Update, before LateUpdate.
class Prober : public Component {
 public:
  AnimationController* anim = nullptr;
  int trigger = 0;
  bool fire = false;
  std::string seenInLate;
  void Update() override {
    if (fire) anim->SetTrigger(trigger);
    // Cleared after use, so the trigger is set in a single frame and the test knows which one.
    fire = false;
  }
  void LateUpdate() override { seenInLate = anim->CurrentStateName(); }
};

TEST_F(AnimFixture, StepsBetweenUpdateAndLateUpdateOnlyWhileLive) {
  int go = anim.AddTrigger("Go");
  AnimLayer& l = anim.AddLayer("Base");
  anim.AddState(l, "Idle");
  anim.AddState(l, "Clock", 10.0f);
  anim.AddTransition(l, "Idle", "Clock").When(go);
  auto& probe = scene.CreateObject("Probe").AddComponent<Prober>();
  probe.anim = &anim;
  probe.trigger = go;

  Frames(1);
  probe.fire = true;
  // The trigger is set in this frame's Update and the new state is seen in the same frame's
  // LateUpdate, so the step ran between the two.
  Frames(1);
  EXPECT_EQ(probe.seenInLate, "Clock");

  holder.SetActive(false);
  Frames(10);
  EXPECT_FLOAT_EQ(anim.StateTime(), 0.0f) << "an inactive controller does not advance";
  holder.SetActive(true);
  Frames(10);
  // The state was kept while the holder was inactive and its time goes on from zero: ten live
  // frames give 0.2 s, not the 0.4 s of all twenty.
  EXPECT_NEAR(anim.StateTime(), 0.2f, 1e-4f);
}

TEST_F(AnimFixture, UnknownOrMistypedParametersAreReportedAndIgnored) {
  int flag = anim.AddBool("Flag");
  anim.AddLayer("Base");
  EngineLog::ClearRecent();
  anim.SetTrigger("Missing");
  // The parameter exists but is a bool. This is the second of the two expected warnings; the
  // GetBool that follows is valid and must not add a third.
  anim.SetTrigger(flag);
  EXPECT_FALSE(anim.GetBool(flag));
  int warnings = 0;
  for (auto& line : EngineLog::Recent())
    if (line.find("Animation controller 'Holder'") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 2);
}

TEST(AnimGraph, BuilderRejectsUnknownStatesAndDuplicates) {
  Scene scene;
  auto& anim = scene.CreateObject("X").AddComponent<AnimationController>();
  AnimLayer& l = anim.AddLayer("Base");
  anim.AddState(l, "A");
  // Mistakes in building the graph throw, unlike the wrong parameters above, which are logged and
  // ignored while the game runs.
  EXPECT_THROW(anim.AddState(l, "A"), std::invalid_argument);
  EXPECT_THROW(anim.AddTransition(l, "A", "Nowhere"), std::invalid_argument);
  EXPECT_THROW(anim.AddAnyStateTransition(l, "Nowhere"), std::invalid_argument);
  EXPECT_EQ(AnimationController::StringToHash("GoToShop"), AnimationController::StringToHash(std::string("GoToShop")));
  EXPECT_NE(AnimationController::StringToHash("GoToShop"), AnimationController::StringToHash("GoToSettings"));
}

}  // namespace
}  // namespace qm
