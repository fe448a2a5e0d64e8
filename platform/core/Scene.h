#pragma once
// The scene owns every object for the life of the app and runs the frame:
//
//   events; fixed steps (FixedUpdate in order, the stepped scheduler's pass,
//   engine routines waiting on a step, physics and contacts); Update in order;
//   engine routines waiting on frames or seconds; animation; LateUpdate;
//   render; end-of-frame routines; present; deferred destruction.
//
// Platform pieces (physics, rendering, animation, input) plug into the frame
// as SceneSystems.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StepScheduler.h"
#include "platform/core/Time.h"

namespace qm {

class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void OnPumpEvents() {}
  // Inside each fixed step, after FixedUpdate and the scheduler's pass.
  virtual void OnPhysicsStep() {}
  // At the end of each fixed step, after every system's physics.
  virtual void OnFixedStepEnd() {}
  // Before anything of the simulation runs: at the start of each frame and of
  // each fixed step (the state is the simulation's own from here).
  virtual void OnBeforeSimulation() {}
  // After the frame's fixed steps, before Update (what is drawn may differ
  // from the simulation's state from here to the next OnBeforeSimulation).
  virtual void OnAfterSimulation() {}
  virtual void OnAnimate() {}
  virtual void OnRender() {}
  virtual void OnPresent() {}
  // After deferred destruction, last thing in the frame.
  virtual void OnFrameEnd() {}

  // The scene the system was added to (set by AddSystem, after construction).
  Scene& scene() const { return *_addedTo; }

 private:
  friend class Scene;
  Scene* _addedTo = nullptr;
};

// A recipe that builds an object tree with its components and values. Each
// instance is built afresh and shares nothing with the template.
struct Template {
  std::string name;
  std::function<void(SceneObject& root)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

class Scene {
  friend class Transform;

 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Loading: between BeginLoad and EndLoad objects may be built and wired
  // freely; no Awake or OnEnable runs until EndLoad, which runs them for the
  // whole scene in execution order, as a scene load does.
  void BeginLoad();
  void EndLoad();
  bool loading() const { return _loading; }

  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  SceneObject& Instantiate(const Template& t, Transform* parent = nullptr, bool keepWorld = false);
  // Destruction happens at the end of the frame; between frames it happens at
  // once, or, when asked from inside a lifecycle call, as soon as that returns.
  void Destroy(SceneObject& o);
  void Destroy(Component& c);
  void DestroyImmediate(SceneObject& o);
  void DestroyImmediate(Component& c);

  SceneObject* Find(std::string_view name) const;  // live objects only
  SceneObject* FindIncludingInactive(std::string_view name) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (auto& o : _objects)
      if (o && (includeInactive || o->activeInHierarchy()))
        if (auto* c = o->GetComponent<T>()) return c;
    return nullptr;
  }
  size_t objectCount() const { return _objectCount; }
  // Moves whenever an object is made, destroyed, or goes live or not.
  uint64_t shapeStamp() const { return _shapeStamp; }
  // Where transforms whose placement may have changed note themselves, once
  // each between two ends of the log (see SceneHasher); null: not noted.
  void SetChangeLog(std::vector<Transform*>* log) { _changeLog = log; }
  void EndChangeLog() {
    if (_changeLog) _changeLog->clear();
    ++_logEpoch;
  }
  template <class F>
  void ForEachObject(F&& f) const {
    for (auto& o : _objects)
      if (o) f(*o);
  }

  // One whole frame that took `realSeconds` of real (or virtual) time.
  void Frame(double realSeconds);
  // Pieces of the frame, for tests that drive them one by one.
  void RunFixedStep();
  void RunStarts();

  StepScheduler& scheduler() { return _scheduler; }
  // The scene's clock: game, unscaled and real time, frames and fixed steps.
  Time& time() { return _time; }
  const Time& time() const { return _time; }
  // The scene's one random source: every draw of its components.
  Random& random() { return _random; }

  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    static_cast<SceneSystem&>(ref)._addedTo = this;
    _systems.push_back(std::move(s));
    return ref;
  }
  // A system whose hooks run before every other's (input sources feed the UI).
  template <class T, class... Args>
  T& AddSystemFirst(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    static_cast<SceneSystem&>(ref)._addedTo = this;
    _systems.insert(_systems.begin(), std::move(s));
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    for (auto& s : _systems)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Engine routines.
  RoutineId StartRoutine(Component& owner, Routine r);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(Component& owner);
  size_t engineRoutineCount() const;

  // Internal: lifecycle bookkeeping called by objects and components.
  void OnLivenessChanged(SceneObject& o);
  void SetComponentEnabled(Component& c, bool on);
  void OnComponentAttached(Component& c);

 private:
  enum class Phase { FixedUpdate, Update, LateUpdate };
  struct EngineRoutine {
    Routine routine;
    Component* owner = nullptr;
    RoutineId id = 0;
    RoutineWait wait = RoutineWait::None;
    int64_t readyFrame = 0;
    int64_t readyStep = 0;
    double resumeAt = 0;
    bool running = false;
  };

  // Held around every call into components: a Destroy asked meanwhile waits
  // until the outermost one returns, so nothing is freed under a caller.
  struct DispatchScope {
    explicit DispatchScope(Scene& s) : scene(s) { ++scene._dispatchDepth; }
    ~DispatchScope();
    Scene& scene;
  };
  bool DestroyDeferred() const { return _inFrame || _dispatchDepth > 0; }

  // Component::_activeIndex: a place in _active, or one of these.
  static constexpr int64_t kUnlisted = -1, kPending = -2;
  void ListPending(Component& c);

  static bool OrderLess(const Component* a, const Component* b);
  void Propagate(SceneObject& o, bool live);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void MergePending();
  void RunPhase(Phase p);
  void StepEngineRoutines(RoutineWait kind);
  void Park(EngineRoutine& r);
  void CompactRoutines();
  void ProcessDestroyQueue();
  void DestroyNow(SceneObject& o);
  void DestroyComponentNow(Component& c);
  void RemoveFromLists(Component& c);

  std::vector<std::unique_ptr<SceneObject>> _objects;
  std::vector<size_t> _freeSlots;
  size_t _objectCount = 0;
  uint64_t _shapeStamp = 0;
  std::vector<Transform*>* _changeLog = nullptr;
  uint32_t _logEpoch = 1;
  std::unique_ptr<SceneObject> _staging;  // inactive holder for templates being built

  std::vector<Component*> _active;  // started, active and enabled, by (order, seq)
  std::vector<Component*> _pendingAdd;
  std::vector<Component*> _mergeScratch;
  std::vector<Component*> _pendingStart;
  std::vector<Component*> _startScratch;
  bool _activeHasHoles = false;
  int _iterating = 0;
  uint64_t _nextSeq = 1;

  std::vector<EngineRoutine> _routines;
  bool _routinesHaveHoles = false;
  RoutineId _nextRoutineId = 1;
  bool _inEndOfFrame = false;

  std::vector<SceneObject*> _destroyQueue;
  std::vector<Component*> _destroyComponentQueue;
  bool _inFrame = false;
  int _dispatchDepth = 0;
  bool _flushing = false;
  bool _loading = false;
  bool _tearingDown = false;

  StepScheduler _scheduler;
  Random _random;
  Time _time;
  std::vector<std::unique_ptr<SceneSystem>> _systems;
};

}  // namespace qm
