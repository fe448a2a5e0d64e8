// The frame-budgeted stepped-routine scheduler, in its fixed-step phase as
// the game sets it: queued on Run, one step per pass for every routine,
// newest first, failures end only the failing routine.

#include <stdexcept>

#include "CoreTestSupport.h"

namespace qm::test {
namespace {

using Calls = std::vector<std::string>;

// These tests queue coroutines on the scene's step scheduler, run passes through RunFixedStep or
// whole frames, and compare what the routines wrote to the shared journal with the exact order
// expected. The fixture sets the phase to FixedStep first, so one RunFixedStep is one pass. Most
// helper routines write a note before they yield, which makes the journal a record of who stepped
// and when. The rest read the clock during a pass or check that a routine outlives the object that
// queued it.
class StepSchedulerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    scene.scheduler().SetPhase(StepScheduler::Phase::FixedStep);
  }
  Scene scene;
  // Declared after the scene because members are initialised in order and this refers into it.
  StepScheduler& sched = scene.scheduler();
};

// The name is taken by value: the body first runs in a later pass, when a reference to the
// caller's temporary would be dead. It yields after its last note too, so ending takes one pass
// more than it has steps.
Routine Counted(std::string name, int steps) {
  for (int i = 1; i <= steps; ++i) {
    Note(name + std::to_string(i));
    co_await NextStep{};
  }
}

TEST_F(StepSchedulerTest, RunOnlyQueuesAndEachPassStepsEveryRoutineOnceNewestFirst) {
  sched.Run(Counted("a", 3));
  sched.Run(Counted("b", 3));
  EXPECT_TRUE(Journal().empty()) << "no step inside Run";
  EXPECT_EQ(sched.liveCount(), 2u);
  scene.RunFixedStep();
  EXPECT_EQ(Journal(), (Calls{"b1", "a1"}));
  sched.Run(Counted("c", 1));
  scene.RunFixedStep();
  // The newest goes first even on its first pass: c, queued last, steps ahead of b and a.
  EXPECT_EQ(Journal(), (Calls{"b1", "a1", "c1", "b2", "a2"}));
  scene.RunFixedStep();
  scene.RunFixedStep();  // c ended on its second pass, a and b on their fourth
  EXPECT_EQ(Journal(), (Calls{"b1", "a1", "c1", "b2", "a2", "b3", "a3"}));
  EXPECT_EQ(sched.liveCount(), 0u);
}

Routine Starter(StepScheduler& s) {
  Note("starter1");
  s.Run(Counted("late", 2));
  co_await NextStep{};
  Note("starter2");
}

TEST_F(StepSchedulerTest, ARoutineStartedDuringAPassFirstStepsInTheNextPass) {
  sched.Run(Counted("old", 3));
  sched.Run(Starter(sched));
  scene.RunFixedStep();
  EXPECT_EQ(Journal(), (Calls{"starter1", "old1"}));
  scene.RunFixedStep();
  // The routine queued during the first pass is now the newest, so it steps before the one that
  // queued it.
  EXPECT_EQ(Journal(), (Calls{"starter1", "old1", "late1", "starter2", "old2"}));
}

Routine WaitsLong() {
  Note("w1");
  co_await WaitSeconds{100.0f};  // ignored: any yield means the next pass
  Note("w2");
  co_await EndOfFrame{};
  Note("w3");
  co_await NextFrame{};
  Note("w4");
}

TEST_F(StepSchedulerTest, WhatARoutineAwaitsIsIgnoredAndNoBudgetPostponesAStep) {
  sched.Run(WaitsLong());
  // The 200 newer routines all step before the waiting one in each pass, so a budget that cut a
  // pass short would hold its notes back.
  for (int i = 0; i < 200; ++i) sched.Run(Counted("x", 2));
  scene.RunFixedStep();
  scene.RunFixedStep();
  scene.RunFixedStep();
  scene.RunFixedStep();
  EXPECT_EQ(JournalOf("w"), (Calls{"w1", "w2", "w3", "w4"}));
  EXPECT_EQ(JournalOf("x1").size(), 200u);
  EXPECT_EQ(JournalOf("x2").size(), 200u);
}

// Only the throw ends this loop. The note comes before it, so the journal shows the failing step
// as well.
Routine Fails(int failOn) {
  for (int i = 1;; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%d", i);  // GCC 12 at -O3 misreads "f" + to_string as overlapping
    Note(name);
    if (i == failOn) throw std::runtime_error("joint vanished");
    co_await NextStep{};
  }
}

TEST_F(StepSchedulerTest, AThrowingStepEndsOnlyThatRoutineAndIsLogged) {
  sched.Run(Counted("a", 4));
  sched.Run(Fails(2));
  sched.Run(Counted("c", 4));
  for (int i = 0; i < 4; ++i) scene.RunFixedStep();
  EXPECT_EQ(Journal(), (Calls{"c1", "f1", "a1", "c2", "f2", "a2", "c3", "a3", "c4", "a4"}));
  EXPECT_EQ(EngineLog::CountRecent("Stepped routine failed: joint vanished"), 1);
  // Both survivors wrote their fourth note and wait at the yield behind it; a fifth pass would end
  // them.
  EXPECT_EQ(sched.liveCount(), 2u);
}

// The references are used again after every yield, so the clock and the vectors must live as long
// as the routine is stepped.
Routine ReadsTime(const Time& clock, std::vector<double>& times, std::vector<float>& deltas,
                  std::vector<bool>& inFixed) {
  for (;;) {
    times.push_back(clock.timeAsDouble());
    deltas.push_back(clock.deltaTime());
    inFixed.push_back(clock.inFixedTimeStep());
    co_await NextStep{};
  }
}

class FixedTimeProbe : public Component {
 public:
  std::vector<double> stepTimes;
  void FixedUpdate() override { stepTimes.push_back(scene().time().timeAsDouble()); }
};

TEST_F(StepSchedulerTest, GameTimeInsideAStepIsTheFixedStepsAndPassesFollowFixedSteps) {
  auto& probe = scene.CreateObject("Probe").AddComponent<FixedTimeProbe>();
  std::vector<double> times;
  std::vector<float> deltas;
  std::vector<bool> inFixed;
  sched.Run(ReadsTime(scene.time(), times, deltas, inFixed));
  // Frames of 1/60 s: five fixed steps in six frames, one pass per fixed step.
  for (int i = 0; i < 6; ++i) scene.Frame(1.0 / 60);
  // Six frames of 1/60 s make 0.1 s, which is five steps of 0.02 s. The sizes are asserted first
  // because the loop indexes both vectors.
  ASSERT_EQ(probe.stepTimes.size(), 5u);
  ASSERT_EQ(times.size(), 5u);
  for (size_t i = 0; i < times.size(); ++i) {
    EXPECT_DOUBLE_EQ(times[i], probe.stepTimes[i]);
    EXPECT_FLOAT_EQ(deltas[i], 0.02f);
    EXPECT_TRUE(inFixed[i]);
  }
  EXPECT_NEAR(times[0], 0.02, 1e-6);
  EXPECT_NEAR(times[4], 0.10, 1e-6);
}

class Launcher : public Component {
 public:
  // Queued on the scene's scheduler and not with StartRoutine, so this component does not own it.
  void Start() override { scene().scheduler().Run(Counted("free", 100)); }
};

TEST_F(StepSchedulerTest, RoutinesAreNotTiedToTheComponentThatStartedThem) {
  SceneObject& player = scene.CreateObject("Player");
  player.AddComponent<Launcher>();
  Frames(scene, 2);
  player.SetActive(false);
  Frames(scene, 2);
  scene.Destroy(player);
  Frames(scene, 2);
  // Two frames live, two switched off and two after the destroy give one note each, six in all.
  EXPECT_EQ(JournalOf("free").size(), 6u);
}

}  // namespace
}  // namespace qm::test
