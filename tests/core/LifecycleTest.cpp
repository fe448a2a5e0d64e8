// Scene-object activity and the component lifecycle: Awake on first
// liveness, OnEnable/OnDisable on every change of it, Start once, Destroy.

#include "CoreTestSupport.h"

namespace qm::test {
namespace {

using Calls = std::vector<std::string>;

// The journal is one static list shared by every scene in a test; the base fixture's SetUp empties
// it before each test.
class LifecycleTest : public CoreTest {};

TEST_F(LifecycleTest, PooledObjectUnderInactiveHolderIsDisabledAndLaterReenabledWithoutSecondAwake) {
  Scene scene;
  SceneObject& level = scene.CreateObject("Level");
  SceneObject& pool = scene.CreateObject("Pool");
  pool.SetActive(false);
  SceneObject& block = scene.CreateObject("Block", &level.transform());
  AddRecorder(block, "block");
  SceneObject& part = scene.CreateObject("Part", &block.transform());
  AddRecorder(part, "part");
  Frames(scene, 1);
  Journal().clear();

  // Moving under an inactive parent changes liveness at once, without waiting for a frame. The
  // calls go down the tree, the parent's component before the child's.
  block.transform().SetParent(&pool.transform(), false);
  EXPECT_FALSE(block.activeInHierarchy());
  EXPECT_FALSE(part.activeInHierarchy());
  // The object's own flag is untouched by the move, which is why moving it back is enough to
  // revive it.
  EXPECT_TRUE(block.activeSelf());
  EXPECT_EQ(Journal(), (Calls{"block.OnDisable", "part.OnDisable"}));

  Journal().clear();
  Frames(scene, 2);
  EXPECT_TRUE(Journal().empty()) << "a parked object takes no per-frame calls";

  // Only OnEnable comes this time, since Awake belongs to the first liveness alone.
  block.transform().SetParent(&level.transform(), false);
  EXPECT_TRUE(part.activeInHierarchy());
  EXPECT_EQ(Journal(), (Calls{"block.OnEnable", "part.OnEnable"}));
  Journal().clear();
  Frames(scene, 1);
  EXPECT_TRUE(JournalOf("block.Start").empty()) << "Start runs once only";
  EXPECT_EQ(JournalOf("block.Update").size(), 1u);
}

TEST_F(LifecycleTest, LivenessFollowsAncestors) {
  Scene scene;
  SceneObject& root = scene.CreateObject("Root");
  SceneObject& mid = scene.CreateObject("Mid", &root.transform());
  SceneObject& leaf = scene.CreateObject("Leaf", &mid.transform());
  AddRecorder(leaf, "leaf");
  // The leaf woke as soon as the recorder was added; those entries are dropped so that only
  // changes of liveness remain.
  Journal().clear();

  // Three flag changes, one change for the leaf: the first turns it off, the second finds it off
  // already and adds no second OnDisable, the third leaves it off.
  root.SetActive(false);
  mid.SetActive(false);
  root.SetActive(true);  // mid still holds the leaf down
  EXPECT_FALSE(leaf.activeInHierarchy());
  EXPECT_EQ(Journal(), (Calls{"leaf.OnDisable"}));

  mid.SetActive(true);
  EXPECT_TRUE(leaf.activeInHierarchy());
  // The journal was not cleared in between, so this is the whole history of both halves.
  EXPECT_EQ(Journal(), (Calls{"leaf.OnDisable", "leaf.OnEnable"}));
}

TEST_F(LifecycleTest, ChildActivatedUnderInactiveParentIsNotLive) {
  Scene scene;
  SceneObject& parent = scene.CreateObject("Parent");
  parent.SetActive(false);
  SceneObject& child = scene.CreateObject("Child", &parent.transform());
  // Turned off before the recorder is added, so the child is held down twice: by its own flag and
  // by its parent.
  child.SetActive(false);
  AddRecorder(child, "child");

  child.SetActive(true);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  // Find passes over objects that are not live; FindIncludingInactive is the call that sees them.
  EXPECT_EQ(scene.Find("Child"), nullptr);
  Frames(scene, 1);
  EXPECT_TRUE(Journal().empty()) << "no Awake, no OnEnable, no Update while the parent is off";

  // This is the first liveness, so Awake and OnEnable both run inside SetActive, with no frame
  // needed.
  parent.SetActive(true);
  EXPECT_TRUE(child.activeInHierarchy());
  EXPECT_EQ(Journal(), (Calls{"child.Awake", "child.OnEnable"}));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstFixedUpdateOrUpdate) {
  Scene scene;
  SceneObject& o = scene.CreateObject("O");
  Recorder& r = AddRecorder(o, "o");
  // On a live object AddComponent itself runs Awake and OnEnable; Start waits for the next frame.
  EXPECT_EQ(Journal(), (Calls{"o.Awake", "o.OnEnable"}));
  Frames(scene, 1);
  EXPECT_EQ(Journal(), (Calls{"o.Awake", "o.OnEnable", "o.Start", "o.FixedUpdate", "o.Update", "o.LateUpdate"}));

  // A frame too short for a fixed step still starts the component before Update.
  Scene other;
  SceneObject& p = other.CreateObject("P");
  AddRecorder(p, "p");
  other.Frame(0.001);
  // The prefix filter is needed because the journal still holds the entries of the first scene.
  EXPECT_EQ(JournalOf("p."), (Calls{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));

  // Disabled before its first frame: no Start until it is enabled again.
  Journal().clear();
  SceneObject& q = scene.CreateObject("Q");
  Recorder& rq = AddRecorder(q, "q");
  // Awake and OnEnable have already run here, but Start is still pending, and disabling holds it
  // back.
  rq.SetEnabled(false);
  Frames(scene, 1);
  EXPECT_EQ(JournalOf("q."), (Calls{"q.Awake", "q.OnEnable", "q.OnDisable"}));
  rq.SetEnabled(true);
  Frames(scene, 1);
  EXPECT_EQ(JournalOf("q.Start").size(), 1u);
  EXPECT_EQ(JournalOf("q.Update").size(), 1u);

  Journal().clear();
  r.SetEnabled(false);
  r.SetEnabled(true);
  Frames(scene, 1);
  EXPECT_TRUE(JournalOf("o.Start").empty()) << "re-enabling does not start it again";
  EXPECT_EQ(JournalOf("o.Update").size(), 1u);
}

// Changes other components while the frame runs through the Update list.
class Meddler : public Recorder {
 public:
  using Recorder::Recorder;
  // Borrowed pointers, each optional: a null one skips its action.
  Recorder* disableMe = nullptr;
  Recorder* enableMe = nullptr;
  SceneObject* addTo = nullptr;
  // Lets the meddling happen once. The test's first frame uses it up while the pointers are still
  // null, so the test must set it back to false after wiring them.
  bool done = false;
  // Runs ahead of the plain recorders, so its targets have not had their Update yet when it
  // changes them.
  int executionOrder() const override { return -10; }
  void Update() override {
    // The journal entry is written before the early return, so every Update is recorded.
    Recorder::Update();
    if (done) return;
    done = true;
    if (disableMe) disableMe->SetEnabled(false);
    if (enableMe) enableMe->SetEnabled(true);
    if (addTo) addTo->AddComponent<Recorder>("added");
  }
};

TEST_F(LifecycleTest, ComponentsChangedDuringAPhaseJoinOrLeaveCleanly) {
  Scene scene;
  SceneObject& o = scene.CreateObject("O");
  Meddler& m = AddRecorder<Meddler>(o, "m");
  Recorder& victim = AddRecorder(o, "victim");
  Recorder& sleeper = AddRecorder(o, "sleeper");
  sleeper.SetEnabled(false);
  // Starts m and victim; sleeper is disabled and so remains unstarted, which the next frame relies
  // on.
  Frames(scene, 1);
  m.disableMe = &victim;
  m.enableMe = &sleeper;
  m.addTo = &o;
  m.done = false;
  Journal().clear();

  Frames(scene, 1);
  // Disabled mid-phase: skipped at once. Enabled or added mid-phase: awake and
  // enabled at once, but no Update until started on the next frame.
  EXPECT_TRUE(JournalOf("victim.Update").empty());
  EXPECT_TRUE(JournalOf("sleeper.Update").empty());
  EXPECT_EQ(JournalOf("added."), (Calls{"added.Awake", "added.OnEnable"}));
  EXPECT_TRUE(JournalOf("sleeper.LateUpdate").empty()) << "not started yet";

  Journal().clear();
  Frames(scene, 1);
  // Having been started, both newcomers now take part in every phase, fixed step included.
  EXPECT_EQ(JournalOf("sleeper."),
            (Calls{"sleeper.Start", "sleeper.FixedUpdate", "sleeper.Update", "sleeper.LateUpdate"}));
  EXPECT_EQ(JournalOf("added."), (Calls{"added.Start", "added.FixedUpdate", "added.Update", "added.LateUpdate"}));
  EXPECT_TRUE(JournalOf("victim.").empty());
}

// Destroys its own object at one of two moments: inside Awake when inAwake is set, otherwise in
// its second Update, after a first full frame.
class SelfDestroyer : public Recorder {
 public:
  using Recorder::Recorder;
  // Must be set before the object is first live, because Awake reads it then.
  bool inAwake = false;
  int updates = 0;
  void Awake() override {
    Recorder::Awake();
    if (inAwake) scene().Destroy(gameObject());
  }
  void Update() override {
    Recorder::Update();
    // The equality makes the request once only, even if more updates follow.
    if (++updates == 2) scene().Destroy(gameObject());
  }
};

TEST_F(LifecycleTest, DestroyDuringAFrameWaitsForTheFrameEnd) {
  Scene scene;
  SceneObject& o = scene.CreateObject("Doomed");
  SceneObject& child = scene.CreateObject("Child", &o.transform());
  AddRecorder<SelfDestroyer>(o, "self");
  // Order 100 puts this after the destroyer in every phase, so its calls show whether the frame
  // goes on after the request.
  AddRecorder<OrderedRecorder<100>>(child, "later");
  size_t before = scene.objectCount();
  Frames(scene, 1);
  Journal().clear();

  // Teardown takes the whole subtree: OnDisable goes from parent to child, OnDestroy from child to
  // parent.
  Frames(scene, 1);
  // The later component still had its frame; teardown came after LateUpdate.
  EXPECT_EQ(Journal(),
            (Calls{"self.FixedUpdate", "later.FixedUpdate", "self.Update", "later.Update", "self.LateUpdate",
                   "later.LateUpdate", "self.OnDisable", "later.OnDisable", "later.OnDestroy", "self.OnDestroy"}));
  // The child goes with its parent, hence two objects fewer.
  EXPECT_EQ(scene.objectCount(), before - 2);
  EXPECT_EQ(scene.FindIncludingInactive("Doomed"), nullptr);
  Frames(scene, 2);  // nothing dangles
}

TEST_F(LifecycleTest, DestroyAskedInsideAwakeBetweenFramesWaitsUntilAwakeReturns) {
  Scene scene;
  SceneObject& holder = scene.CreateObject("Holder");
  // The holder must be inactive first: on a live object AddRecorder would run Awake at once,
  // before inAwake could be set.
  holder.SetActive(false);
  SceneObject& o = scene.CreateObject("Doomed", &holder.transform());
  auto& d = AddRecorder<SelfDestroyer>(o, "self");
  AddRecorder(o, "neighbour");
  d.inAwake = true;
  holder.SetActive(true);  // Awake destroys its own object; the rest of the activation must not touch freed memory
  // The object is already gone when SetActive returns, so o and d must not be used from here on.
  // The name lookup and the journal's own strings are what is left to check. Even the neighbour
  // got its Awake and OnEnable before the teardown.
  EXPECT_EQ(scene.FindIncludingInactive("Doomed"), nullptr);
  EXPECT_EQ(Journal(), (Calls{"self.Awake", "self.OnEnable", "neighbour.Awake", "neighbour.OnEnable", "self.OnDisable",
                              "neighbour.OnDisable", "self.OnDestroy", "neighbour.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
  Scene scene;
  SceneObject& o = scene.CreateObject("O");
  Recorder& a = AddRecorder(o, "a");
  // The ordered type differs from the plain recorder's, so GetComponent can ask for b
  // specifically.
  AddRecorder<OrderedRecorder<5>>(o, "b");
  Frames(scene, 1);
  // The reference a is dead after this call; only b and the object may still be used.
  scene.Destroy(a);  // between frames: at once
  EXPECT_EQ(o.GetComponent<OrderedRecorder<5>>()->tag, "b");
  EXPECT_EQ(o.components().size(), 1u);
  Journal().clear();
  Frames(scene, 1);
  EXPECT_TRUE(JournalOf("a.").empty());
  EXPECT_EQ(JournalOf("b.Update").size(), 1u);
}

// Reads an editor-set value in Awake, as many game components do.
class NeedsWiring : public Component {
 public:
  // The tag and the value seen in Awake go into one journal entry, which shows whether the value
  // was set before waking.
  explicit NeedsWiring(std::string t) : tag(std::move(t)) {}
  std::string tag;
  // Stays 0 unless assigned, so an Awake that came too early is logged with 0.
  int editorValue = 0;
  void Awake() override { Note(tag + ".Awake " + std::to_string(editorValue)); }
  void OnEnable() override { Note(tag + ".OnEnable"); }
};
// Each Order makes a distinct class with its own place in the execution order.
template <int Order>
class OrderedWiring : public NeedsWiring {
 public:
  using NeedsWiring::NeedsWiring;
  int executionOrder() const override { return Order; }
};

TEST_F(LifecycleTest, LoadingWakesTheWholeSceneInExecutionOrderAfterWiring) {
  Scene scene;
  // Outside a load, AddComponent on a live object wakes it immediately, and the values assigned on
  // the lines after it would come too late for Awake.
  scene.BeginLoad();
  SceneObject& a = scene.CreateObject("A");
  auto& late = a.AddComponent<OrderedWiring<50>>("late");
  late.editorValue = 5;
  SceneObject& b = scene.CreateObject("B");
  auto& first = b.AddComponent<OrderedWiring<-1000>>("first");
  first.editorValue = 7;
  SceneObject& hidden = scene.CreateObject("Hidden");
  hidden.AddComponent<NeedsWiring>("hidden");
  hidden.SetActive(false);
  EXPECT_TRUE(Journal().empty()) << "nothing wakes while the scene is being built";
  scene.EndLoad();
  // The order -1000 goes before 50 although its object was made second. Each component gets Awake
  // and OnEnable together before the next one wakes.
  EXPECT_EQ(Journal(), (Calls{"first.Awake 7", "first.OnEnable", "late.Awake 5", "late.OnEnable"}));
  // EndLoad left the inactive object asleep, so its first Awake comes now, with the default value
  // 0.
  hidden.SetActive(true);
  EXPECT_EQ(JournalOf("hidden."), (Calls{"hidden.Awake 0", "hidden.OnEnable"}));
}

TEST_F(LifecycleTest, InstantiateBuildsAFreshTreeThatWakesWithItsValues) {
  Scene scene;
  int built = 0;
  // The build function captures the counter by reference, so the counter has to outlive the
  // template.
  Template tpl{"Diamond", [&built](SceneObject& root) {
                 ++built;
                 auto& w = root.AddComponent<NeedsWiring>("gem");
                 // Assigned after AddComponent, yet Awake logs 3: waking is held back until the
                 // build function has finished.
                 w.editorValue = 3;
                 root.transform().SetLocalPosition({1, 0, 0});
                 root.scene().CreateObject("Glint", &root.transform());
               }};
  SceneObject& holder = scene.CreateObject("Holder");
  holder.transform().SetLocalPosition({10, 0, 0});

  // With false the template's position counts as local to the holder: 10 + 1 = 11.
  SceneObject& local = scene.Instantiate(tpl, &holder.transform(), false);
  EXPECT_EQ(Journal(), (Calls{"gem.Awake 3", "gem.OnEnable"}));
  EXPECT_EQ(local.transform().position(), (Vector3{11, 0, 0}));
  EXPECT_EQ(local.transform().childCount(), 1u);

  // With true it counts as a world position, so the local one becomes 1 - 10 = -9.
  SceneObject& world = scene.Instantiate(tpl, &holder.transform(), true);
  EXPECT_EQ(world.transform().position(), (Vector3{1, 0, 0}));
  EXPECT_EQ(world.transform().localPosition(), (Vector3{-9, 0, 0}));
  // The function ran once per instance, so the two share no objects or components.
  EXPECT_EQ(built, 2);
  EXPECT_NE(&local, &world);
  EXPECT_NE(local.GetComponent<NeedsWiring>(), world.GetComponent<NeedsWiring>());

  // Instantiated under an inactive holder: parked, not awake.
  holder.SetActive(false);
  // Switching the holder off disabled the two earlier gems; their entries must go before the
  // parked one is checked.
  Journal().clear();
  SceneObject& parked = scene.Instantiate(tpl, &holder.transform(), false);
  EXPECT_FALSE(parked.activeInHierarchy());
  EXPECT_TRUE(Journal().empty());
}

TEST_F(LifecycleTest, TearingDownTheSceneDisablesThenDestroysEverything) {
  {
    Scene scene;
    SceneObject& a = scene.CreateObject("A");
    AddRecorder(a, "a");
    SceneObject& b = scene.CreateObject("B", &a.transform());
    AddRecorder(b, "b");
    SceneObject& off = scene.CreateObject("Off");
    off.SetActive(false);
    // Added to an inactive object, this one has no Awake, and teardown therefore sends it neither
    // OnDisable nor OnDestroy.
    AddRecorder(off, "never");
    Frames(scene, 1);
    Journal().clear();
  }
  // The static journal outlives the scene. Every OnDisable comes before the first OnDestroy, and
  // here the parent is destroyed before its child, unlike in a single Destroy of a subtree.
  EXPECT_EQ(Journal(), (Calls{"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
}

}  // namespace
}  // namespace qm::test
