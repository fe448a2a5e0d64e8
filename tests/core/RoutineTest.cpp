// Engine routines: they belong to a component, take their first step inside
// the call that starts them, resume on seconds of game time, on the next
// frame, at the end of the frame or on the next fixed step, and stop with
// their object.

#include <cmath>
#include <stdexcept>

#include "CoreTestSupport.h"

namespace qm::test {
namespace {

using Calls = std::vector<std::string>;

class Host : public Recorder {
 public:
  using Recorder::Recorder;
  int steps = 0;
  double resumedAt = -1;
  int64_t resumedFrame = -1;
  Routine routine;  // handed over on the next Update
  RoutineId lastId = 0;
  void Update() override {
    Recorder::Update();
    if (routine.valid()) lastId = StartRoutine(std::move(routine));
  }
};

class RoutineTest : public CoreTest {
 protected:
  Scene scene;
  SceneObject& obj = scene.CreateObject("Host");
  Host& host = AddRecorder<Host>(obj, "host");
};

Routine Waits(Host& h, float seconds) {
  ++h.steps;
  Note("routine.first");
  co_await WaitSeconds{seconds};
  ++h.steps;
  h.resumedAt = h.scene().time().timeAsDouble();
  h.resumedFrame = h.scene().time().frameCount();
  Note("routine.resumed");
}

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
  Frames(scene, 1);
  Journal().clear();
  host.StartRoutine(Waits(host, 1.0f));
  EXPECT_EQ(host.steps, 1);
  EXPECT_EQ(Journal(), (Calls{"routine.first"}));
  EXPECT_EQ(scene.engineRoutineCount(), 1u);
}

TEST_F(RoutineTest, WaitSecondsCountsGameTime) {
  struct Case {
    double frame;
    float timeScale;
    int framesUntilResume;  // first frame whose game time reaches start + 1.7 s
  };
  for (Case c : {Case{1.0 / 60, 1.0f, 102}, Case{0.02, 1.0f, 85}, Case{0.02, 0.5f, 170}}) {
    Scene s;
    SceneObject& o = s.CreateObject("H");
    Host& h = o.AddComponent<Host>("h");
    s.time().SetTimeScale(c.timeScale);
    s.Frame(c.frame);
    double startedAt = s.time().timeAsDouble();
    int64_t startFrame = s.time().frameCount();
    h.StartRoutine(Waits(h, 1.7f));
    int frames = 0;
    while (h.steps < 2 && frames < 1000) {
      s.Frame(c.frame);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilResume) << "frame " << c.frame << " scale " << c.timeScale;
    EXPECT_EQ(h.resumedFrame, startFrame + c.framesUntilResume);
    EXPECT_GE(h.resumedAt - startedAt, 1.7 - 1e-6);
    EXPECT_LT(h.resumedAt - startedAt, 1.7 + c.frame * c.timeScale);
  }
}

Routine Phases() {
  Note("p.start");
  co_await NextFrame{};
  Note("p.nextFrame");
  co_await EndOfFrame{};
  Note("p.endOfFrame");
  co_await NextStep{};
  Note("p.nextStep");
  co_await NextStep{};
  Note("p.secondStep");
}

TEST_F(RoutineTest, NextFrameEndOfFrameAndNextStepResumeAtTheirPlaces) {
  Frames(scene, 1);
  host.routine = Phases();
  Journal().clear();
  Frames(scene, 3);
  EXPECT_EQ(Journal(), (Calls{// frame 1: started in Update
                              "host.FixedUpdate", "host.Update", "p.start", "host.LateUpdate",
                              // frame 2: after Update, then at the end of the same frame
                              "host.FixedUpdate", "host.Update", "p.nextFrame", "host.LateUpdate", "p.endOfFrame",
                              // frame 3: in the next fixed step, after FixedUpdate
                              "host.FixedUpdate", "p.nextStep", "host.Update", "host.LateUpdate"}));
  Journal().clear();
  Frames(scene, 1);
  EXPECT_EQ(Journal(), (Calls{"host.FixedUpdate", "p.secondStep", "host.Update", "host.LateUpdate"}));
  EXPECT_EQ(scene.engineRoutineCount(), 0u);
}

Routine Forever(int& steps) {
  for (;;) {
    ++steps;
    co_await NextFrame{};
  }
}

TEST_F(RoutineTest, RoutinesStopWithTheirObjectAndNotWithTheComponent) {
  int steps = 0;
  Frames(scene, 1);
  host.StartRoutine(Forever(steps));
  Frames(scene, 2);
  EXPECT_EQ(steps, 3);

  host.SetEnabled(false);  // a disabled component keeps its routines
  Frames(scene, 1);
  EXPECT_EQ(steps, 4);
  host.SetEnabled(true);

  obj.SetActive(false);
  EXPECT_EQ(scene.engineRoutineCount(), 0u);
  Frames(scene, 2);
  obj.SetActive(true);
  Frames(scene, 2);
  EXPECT_EQ(steps, 4) << "a stopped routine does not come back with the object";

  // Through an ancestor, too.
  SceneObject& child = scene.CreateObject("Child", &obj.transform());
  Host& h2 = child.AddComponent<Host>("h2");
  h2.StartRoutine(Forever(steps));
  obj.SetActive(false);
  Frames(scene, 1);
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(scene.engineRoutineCount(), 0u);

  // Starting on an object that is not live does nothing.
  EXPECT_EQ(h2.StartRoutine(Forever(steps)), 0u);
  EXPECT_EQ(steps, 5);
}

Routine StopsItself(Host& h, int& steps) {
  for (;;) {
    ++steps;
    if (steps == 3) h.StopRoutine(h.lastId);
    co_await NextFrame{};
  }
}

Routine DeactivatesItsOwner(SceneObject& o, int& steps) {
  ++steps;
  co_await NextFrame{};
  ++steps;
  o.SetActive(false);
  co_await NextFrame{};
  ++steps;  // never reached
}

TEST_F(RoutineTest, ARoutineCanStopItselfOrItsObjectFromInside) {
  int steps = 0;
  Frames(scene, 1);
  host.routine = StopsItself(host, steps);
  Frames(scene, 5);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(scene.engineRoutineCount(), 0u);

  steps = 0;
  host.StartRoutine(DeactivatesItsOwner(obj, steps));
  Frames(scene, 3);
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(obj.activeInHierarchy());
}

Routine Spawner(Host& h, int children, int& started) {
  co_await NextFrame{};
  // Starting many routines from inside a step grows the list that holds this one.
  for (int i = 0; i < children; ++i) {
    h.StartRoutine(Forever(started));
  }
  co_await NextFrame{};
  Note("spawner.done");
}

TEST_F(RoutineTest, StartingRoutinesFromInsideAStepIsSafe) {
  int started = 0;
  Frames(scene, 1);
  host.StartRoutine(Spawner(host, 600, started));
  Frames(scene, 1);
  EXPECT_EQ(started, 600) << "each first step runs inside its start call";
  Frames(scene, 1);
  EXPECT_EQ(started, 1200);
  EXPECT_EQ(JournalOf("spawner.done").size(), 1u);
}

Routine Throws(int& steps) {
  ++steps;
  co_await NextFrame{};
  throw std::runtime_error("rope snapped");
}

// A routine's failure ends the frame as an Update's does: the game stops
// with it instead of going on without the rest of the routine.
TEST_F(RoutineTest, AFailingRoutineEndsTheFrameAsAFailingUpdateDoes) {
  int steps = 0, other = 0;
  Frames(scene, 1);
  host.StartRoutine(Throws(steps));
  host.StartRoutine(Forever(other));
  EXPECT_THROW(Frames(scene, 1), std::runtime_error);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(EngineLog::CountRecent("Routine failed in 'Host': rope snapped"), 1);
  // It is over: later frames neither step it nor fail again.
  Frames(scene, 2);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(EngineLog::CountRecent("Routine failed in 'Host': rope snapped"), 1);
  EXPECT_GE(other, 3) << "the other routines go on stepping";

  // One that fails in its first step fails the call that starts it.
  struct Once {
    static Routine Fails() {
      throw std::runtime_error("no rope");
      co_return;
    }
  };
  EXPECT_THROW(host.StartRoutine(Once::Fails()), std::runtime_error);
}

}  // namespace
}  // namespace qm::test
