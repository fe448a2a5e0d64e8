/*
 * Owns the scene's objects and decides when their components' callbacks run. Liveness flows down
 * the tree through Propagate, which awakens, enables or disables components on the way. An enabled
 * component waits in _pendingStart, moves to _pendingAdd after Start, and reaches the sorted
 * _active list in MergePending, from which RunPhase calls it. Frame fixes the order: starts, due
 * fixed steps, Update, routines, LateUpdate, end-of-frame routines, then removals. Callbacks may
 * change the scene while a list is being walked, so entries are nulled instead of erased, and
 * DispatchScope leaves queued removals to the outermost dispatch.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/EngineLog.h"
#include "platform/core/Time.h"

namespace qm {

Scene::Scene() {
  // The staging object is held apart from _objects, so the Find methods don't return it. Being
  // inactive, it keeps whatever is parented under it from going live.
  _staging = std::make_unique<SceneObject>(this, "__staging");
  _staging->_activeSelf = false;
  _active.reserve(1024);
  _pendingAdd.reserve(256);
  _mergeScratch.reserve(1024);
  _pendingStart.reserve(256);
  _startScratch.reserve(256);
  _routines.reserve(256);
  _destroyQueue.reserve(64);
  _destroyComponentQueue.reserve(64);
}

Scene::~Scene() {
  // Tear down as the end of the app does: OnDisable for every live component,
  // then OnDestroy for every awoken one, all while every object still exists;
  // then free objects children before parents, and the systems last.
  _tearingDown = true;
  ++_dispatchDepth;  // never released: nothing is destroyed piecemeal from here on
  _routines.clear();
  _scheduler.Clear();
  for (size_t i = 0; i < _objects.size(); ++i) {
    SceneObject* o = _objects[i].get();
    // Starting at live roots is enough, since Propagate carries the change down to their children.
    if (o && o->_live && !o->_transform._parent) Propagate(*o, false);
  }
  for (size_t i = 0; i < _objects.size(); ++i) {
    SceneObject* o = _objects[i].get();
    if (!o) continue;
    for (size_t k = 0; k < o->_components.size(); ++k) {
      Component& c = *o->_components[k];
      if (c._destroyed) continue;
      c._destroyed = true;
      if (c._awoken) c.OnDestroy();
    }
  }
  // Cleared a second time because the callbacks above may have started routines or scheduled work.
  _routines.clear();
  _scheduler.Clear();
  std::vector<SceneObject*> order;
  order.reserve(_objects.size());
  auto postOrder = [&order](auto& self, SceneObject& o) -> void {
    // Children are pushed before their parent: a root A with child B gives B, A. Objects still
    // under staging count as roots here.
    for (Transform* c : o._transform._children) self(self, *c->_object);
    order.push_back(&o);
  };
  for (auto& o : _objects)
    if (o && (!o->_transform._parent || o->_transform._parent == &_staging->_transform)) postOrder(postOrder, *o);
  for (SceneObject* o : order) {
    // These pointers refer to children freed earlier in this loop, so they are dropped before the
    // parent goes.
    o->_transform._children.clear();
    _objects[o->_sceneIndex].reset();
  }
  _objects.clear();
  _staging.reset();
  _systems.clear();
}

Scene::DispatchScope::~DispatchScope() {
  // Nested scopes just count down. The outermost one flushes the queue, and inside a frame even
  // that is left to the end of Frame.
  if (--scene._dispatchDepth == 0 && !scene._inFrame) scene.ProcessDestroyQueue();
}

void Scene::BeginLoad() { _loading = true; }

void Scene::EndLoad() {
  if (!_loading) return;
  // Cleared before any callback runs, so objects and components created by an Awake wake at once
  // instead of waiting for a load that is over.
  _loading = false;
  DispatchScope scope(*this);
  // Gathering first and calling later keeps callbacks from changing _objects during the scan, and
  // lets the sort order components across the whole scene rather than object by object.
  std::vector<Component*> waking;
  for (auto& o : _objects)
    if (o && o->_live)
      for (auto& c : o->_components)
        if (!c->_destroyed && (!c->_awoken || (c->_enabled && !c->_activeAndEnabled))) waking.push_back(c.get());
  std::stable_sort(waking.begin(), waking.end(), OrderLess);
  for (Component* c : waking) {
    SceneObject& o = *c->_object;
    // An Awake or OnEnable earlier in the list may have destroyed this component or deactivated
    // its object.
    if (c->_destroyed || !o._live) continue;
    if (!c->_awoken) {
      c->_awoken = true;
      c->Awake();
      if (c->_destroyed || !o._live) continue;
    }
    if (c->_enabled && !c->_activeAndEnabled) EnableComponent(*c);
  }
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<SceneObject>(this, std::move(name));
  SceneObject& ref = *obj;
  // Freed slots are reused, so the order of _objects isn't the order of creation.
  if (!_freeSlots.empty()) {
    ref._sceneIndex = _freeSlots.back();
    _freeSlots.pop_back();
    _objects[ref._sceneIndex] = std::move(obj);
  } else {
    ref._sceneIndex = _objects.size();
    _objects.push_back(std::move(obj));
  }
  ++_objectCount;
  ++_shapeStamp;
  DispatchScope scope(*this);
  if (parent) {
    ref._transform._parent = parent;
    parent->_children.push_back(&ref._transform);
  }
  OnLivenessChanged(ref);
  return ref;
}

SceneObject& Scene::Instantiate(const Template& t, Transform* parent, bool keepWorld) {
  // Built under the inactive staging object, so components attached by build don't wake yet. They
  // awaken when the finished object moves out, with whatever build has set already in place.
  SceneObject& root = CreateObject(t.name, &_staging->transform());
  if (t.build) t.build(root);
  root.transform().SetParent(parent, keepWorld);
  // Works out liveness for a root. If the object is already live, this changes nothing.
  if (!parent) OnLivenessChanged(root);
  return root;
}

void Scene::OnLivenessChanged(SceneObject& o) {
  DispatchScope scope(*this);
  Transform* p = o._transform._parent;
  // An object without a parent counts as having a live one; the staging object is the exception.
  bool parentLive = p ? p->_object->_live : (&o != _staging.get());
  bool live = o._activeSelf && parentLive && !o._destroyed;
  if (live != o._live) Propagate(o, live);
}

void Scene::Propagate(SceneObject& o, bool live) {
  o._live = live;
  // The stamp also moves when objects are created or removed, so comparing it with an earlier
  // value reveals such changes.
  ++_shapeStamp;
  auto& comps = o._components;
  // Walked by index because a callback may add components and reallocate the vector, which would
  // invalidate iterators.
  for (size_t i = 0; i < comps.size(); ++i) {
    if (o._live != live) return;  // a callback changed it; that call took over
    Component& c = *comps[i];
    if (c._destroyed) continue;
    if (live) {
      if (_loading) continue;  // EndLoad wakes the scene in execution order
      if (!c._awoken) {
        c._awoken = true;
        c.Awake();
        if (o._live != live) return;
      }
      if (c._enabled && !c._activeAndEnabled) EnableComponent(c);
    } else {
      if (c._activeAndEnabled) DisableComponent(c);
      if (c._routineCount > 0) StopRoutinesOf(c);
    }
  }
  auto& kids = o._transform._children;
  for (size_t i = 0; i < kids.size(); ++i) {
    if (o._live != live) return;
    SceneObject& child = *kids[i]->_object;
    // A child switched off by itself stays off when its parent goes live, and so does everything
    // below it.
    bool childLive = live && child._activeSelf && !child._destroyed;
    if (child._live != childLive) Propagate(child, childLive);
  }
}

void Scene::OnComponentAttached(Component& c) {
  // The sequence number breaks ties between equal execution orders, so those components run in the
  // order they were attached.
  c._seq = _nextSeq++;
  // Read once, here: the lists sort by this stored value, not by calling executionOrder() again.
  c._order = c.executionOrder();
  SceneObject& o = *c._object;
  if (o._live && !_loading) {
    DispatchScope scope(*this);
    c._awoken = true;
    c.Awake();
    // Awake may have switched the component or its object off, destroyed it, or already caused it
    // to be enabled, so all of that is checked again.
    if (o._live && c._enabled && !c._activeAndEnabled && !c._destroyed) EnableComponent(c);
  }
}

void Scene::SetComponentEnabled(Component& c, bool on) {
  if (c._enabled == on) return;
  c._enabled = on;
  // The wish is recorded even while the object is off; Propagate or EndLoad acts on it when the
  // component wakes.
  if (!c._object->_live || !c._awoken || c._destroyed) return;
  DispatchScope scope(*this);
  if (on && !c._activeAndEnabled)
    EnableComponent(c);
  else if (!on && c._activeAndEnabled)
    DisableComponent(c);
}

void Scene::EnableComponent(Component& c) {
  // The flag and lists are settled before OnEnable, so a component that disables itself there is
  // taken off again correctly.
  c._activeAndEnabled = true;
  // Only started components are in the per-frame lists; the rest join after Start.
  if (!c._started)
    _pendingStart.push_back(&c);
  else if (c._activeIndex == kUnlisted)
    ListPending(c);
  c.OnEnable();
}

void Scene::DisableComponent(Component& c) {
  c._activeAndEnabled = false;
  RemoveFromLists(c);
  c.OnDisable();
}

void Scene::ListPending(Component& c) {
  c._activeIndex = kPending;
  _pendingAdd.push_back(&c);
}

void Scene::RemoveFromLists(Component& c) {
  if (c._activeIndex >= 0) {
    // Leaves a hole instead of erasing, because RunPhase may be walking _active by index and the
    // other stored indices must stay true. MergePending closes the holes.
    _active[static_cast<size_t>(c._activeIndex)] = nullptr;
    _activeHasHoles = true;
  } else if (c._activeIndex == kPending) {
    auto it = std::find(_pendingAdd.begin(), _pendingAdd.end(), &c);
    if (it != _pendingAdd.end()) _pendingAdd.erase(it);
  }
  c._activeIndex = kUnlisted;
}

bool Scene::OrderLess(const Component* a, const Component* b) {
  // Order first, then sequence: (-10, 7) runs before (0, 2), which runs before (0, 5).
  return a->_order != b->_order ? a->_order < b->_order : a->_seq < b->_seq;
}

void Scene::MergePending() {
  // RunPhase holds a fixed count and position in _active, so the list must not be rebuilt beneath
  // it.
  if (_iterating) return;
  if (_activeHasHoles) {
    _active.erase(std::remove(_active.begin(), _active.end(), nullptr), _active.end());
    _activeHasHoles = false;
  } else if (_pendingAdd.empty()) {
    return;
  }
  if (!_pendingAdd.empty()) {
    // _active is already sorted, so sorting the newcomers and merging them in linear time avoids
    // sorting the whole list again.
    std::sort(_pendingAdd.begin(), _pendingAdd.end(), OrderLess);
    _mergeScratch.clear();
    std::merge(_active.begin(), _active.end(), _pendingAdd.begin(), _pendingAdd.end(),
               std::back_inserter(_mergeScratch), OrderLess);
    _active.swap(_mergeScratch);
    _pendingAdd.clear();
  }
  // Positions have shifted, and RemoveFromLists relies on each stored index to find its entry.
  for (size_t i = 0; i < _active.size(); ++i) _active[i]->_activeIndex = static_cast<int64_t>(i);
}

void Scene::RunStarts() {
  if (_pendingStart.empty()) return;
  DispatchScope scope(*this);
  // After the swap, components enabled by a Start collect in _pendingStart for the next call, and
  // this list doesn't grow during the loop.
  _startScratch.swap(_pendingStart);
  std::sort(_startScratch.begin(), _startScratch.end(), OrderLess);
  for (size_t i = 0; i < _startScratch.size(); ++i) {
    Component* c = _startScratch[i];
    // Null marks a component destroyed meanwhile. Disabling doesn't remove an entry and enabling
    // again adds another, so duplicates are possible; the _started test lets just the first one
    // through.
    if (!c || c->_started || c->_destroyed || !c->_activeAndEnabled) continue;
    c->_started = true;
    c->Start();
    // A component that toggled itself off and on inside Start is listed already, so the index test
    // prevents a second entry.
    if (c->_activeAndEnabled && !c->_destroyed && c->_activeIndex == kUnlisted) ListPending(*c);
  }
  _startScratch.clear();
}

void Scene::RunPhase(Phase p) {
  MergePending();
  ++_iterating;
  // One loop per phase keeps the hot loop to a load, a test and a call.
  auto each = [this](auto call) {
    // Components enabled during the phase wait in _pendingAdd, so the size is fixed for the whole
    // loop.
    const size_t n = _active.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = _active[i];
      if (c) call(c);
    }
  };
  switch (p) {
    case Phase::FixedUpdate: each([](Component* c) { c->FixedUpdate(); }); break;
    case Phase::Update: each([](Component* c) { c->Update(); }); break;
    case Phase::LateUpdate: each([](Component* c) { c->LateUpdate(); }); break;
  }
  --_iterating;
}

void Scene::RunFixedStep() {
  DispatchScope scope(*this);
  for (auto& s : _systems) s->OnBeforeSimulation();
  _time.EnterFixedStep();
  RunStarts();
  RunPhase(Phase::FixedUpdate);
  if (_scheduler.phase() == StepScheduler::Phase::FixedStep) _scheduler.Pass();
  // Routines waiting for a step resume after FixedUpdate and before the systems' physics step, so
  // their changes are in place when it runs.
  StepEngineRoutines(RoutineWait::NextStep);
  for (auto& s : _systems) s->OnPhysicsStep();
  for (auto& s : _systems) s->OnFixedStepEnd();
  _time.ExitFixedStep();
}

void Scene::Frame(double realSeconds) {
  // While this is set, the end of a dispatch leaves the destroy queue alone, so queued removals
  // wait for the explicit flush near the end of the frame.
  _inFrame = true;
  _time.BeginFrame(realSeconds);
  for (auto& s : _systems) s->OnBeforeSimulation();
  for (auto& s : _systems) s->OnPumpEvents();
  RunStarts();
  while (_time.NextFixedStepDue()) RunFixedStep();
  // Components enabled during the last fixed step get their Start here and can join Update in this
  // same frame.
  RunStarts();
  for (auto& s : _systems) s->OnAfterSimulation();
  RunPhase(Phase::Update);
  if (_scheduler.phase() == StepScheduler::Phase::Frame) _scheduler.Pass();
  StepEngineRoutines(RoutineWait::NextFrame);
  for (auto& s : _systems) s->OnAnimate();
  RunPhase(Phase::LateUpdate);
  for (auto& s : _systems) s->OnRender();
  _inEndOfFrame = true;
  StepEngineRoutines(RoutineWait::EndOfFrame);
  _inEndOfFrame = false;
  for (auto& s : _systems) s->OnPresent();
  // Flushed before the lists are tidied, so the holes that removals leave in the routine and
  // active lists are closed in the same frame.
  ProcessDestroyQueue();
  CompactRoutines();
  MergePending();
  _inFrame = false;
  for (auto& s : _systems) s->OnFrameEnd();
}

// ---- engine routines ----

namespace {
// Waits are given as floats (1.7f is 1.70000005): without some slack a wait of
// a whole number of frames would take one frame more.
constexpr double kWaitSlack = 1e-5;
}  // namespace

void Scene::Park(EngineRoutine& r) {
  // One frame ahead by default, so even WaitSeconds{0} resumes in the next frame and not in the
  // current one.
  r.readyFrame = _time.frameCount() + 1;
  // Kept beside the routine: scanning for due routines touches no coroutine frame.
  r.wait = r.routine.wait();
  switch (r.wait) {
    case RoutineWait::Seconds: r.resumeAt = _time.timeAsDouble() + r.routine.waitSeconds(); break;
    // Parked during the end-of-frame pass, the routine waits for the next frame's pass; parked
    // earlier, it still makes this frame's.
    case RoutineWait::EndOfFrame: r.readyFrame = _inEndOfFrame ? _time.frameCount() + 1 : _time.frameCount(); break;
    case RoutineWait::NextStep: r.readyStep = _time.fixedStepCount() + 1; break;
    default: break;
  }
}

RoutineId Scene::StartRoutine(Component& owner, Routine r) {
  if (!r.valid()) return 0;
  if (!owner._object->_live || owner._destroyed) {
    EngineLog::Warning("Routine not started: '" + owner._object->name + "' is not active");
    return 0;
  }
  RoutineId id = _nextRoutineId++;
  // If the first step queues the owner's destruction, this scope puts it off until the routine is
  // recorded, so that it gets stopped along with the owner.
  DispatchScope scope(*this);
  std::exception_ptr failure;
  // The first step runs inside this call. A routine that finishes in it still gets its id but is
  // never stored; 0 means that nothing was started or that the owner went inactive.
  bool alive = r.Step(failure);
  if (failure) {
    // Out of the frame, as a failing Update goes (see Component.h).
    EngineLog::Error("Routine failed in '" + owner._object->name + "': " + Routine::Describe(failure));
    std::rethrow_exception(failure);
  }
  // The first step may have deactivated the owner.
  if (!alive || !owner._object->_live) return alive ? 0 : id;
  EngineRoutine er;
  er.routine = std::move(r);
  er.owner = &owner;
  er.id = id;
  Park(er);
  ++owner._routineCount;
  _routines.push_back(std::move(er));
  return id;
}

void Scene::StepEngineRoutines(RoutineWait kind) {
  // Routines started during this pass land past n and are left for a later one, having already
  // taken their first step.
  const size_t n = _routines.size();
  const int64_t frame = _time.frameCount();
  const double now = _time.timeAsDouble();
  const int64_t step = _time.fixedStepCount();
  for (size_t i = 0; i < n; ++i) {
    EngineRoutine* r = &_routines[i];
    if (!r->owner) continue;
    RoutineWait w = r->wait;
    bool due = false;
    if (kind == RoutineWait::NextFrame) {
      due = (w == RoutineWait::NextFrame && frame >= r->readyFrame) ||
            (w == RoutineWait::Seconds && frame >= r->readyFrame && now >= r->resumeAt - kWaitSlack) ||
            (w == RoutineWait::None && frame >= r->readyFrame);
    } else if (kind == RoutineWait::EndOfFrame) {
      due = w == RoutineWait::EndOfFrame && frame >= r->readyFrame;
    } else if (kind == RoutineWait::NextStep) {
      due = w == RoutineWait::NextStep && step >= r->readyStep;
    }
    if (!due) continue;
    std::exception_ptr failure;
    // Kept apart because the step may stop its own routine and clear r->owner, while the error
    // message still needs the name.
    Component* owner = r->owner;
    // Tells StopRoutine and StopRoutinesOf not to destroy a coroutine frame that is still
    // executing; it is reset after the step returns.
    r->running = true;
    bool alive = r->routine.Step(failure);
    r = &_routines[i];  // routines started inside the step may have grown the vector
    r->running = false;
    if (failure) {
      // Ended, then out of the frame, as a failing Update goes (see Component.h).
      EngineLog::Error("Routine failed in '" + owner->_object->name + "': " + Routine::Describe(failure));
      if (r->owner) {
        --r->owner->_routineCount;
        r->owner = nullptr;
        r->routine.Reset();
        _routinesHaveHoles = true;
      }
      std::rethrow_exception(failure);
    }
    if (!r->owner) {  // stopped from inside its own step
      r->routine.Reset();
      continue;
    }
    if (!alive) {
      --r->owner->_routineCount;
      r->owner = nullptr;
      r->routine.Reset();
      _routinesHaveHoles = true;
    } else {
      Park(*r);
    }
  }
}

void Scene::StopRoutine(RoutineId id) {
  for (auto& r : _routines)
    if (r.id == id && r.owner) {
      // Clearing the owner marks the entry as stopped. An id whose routine has ended matches no
      // owned entry, so stopping it twice does nothing.
      --r.owner->_routineCount;
      r.owner = nullptr;
      if (!r.running) r.routine.Reset();
      _routinesHaveHoles = true;
      return;
    }
}

void Scene::StopRoutinesOf(Component& owner) {
  if (owner._routineCount == 0) return;
  for (auto& r : _routines)
    if (r.owner == &owner) {
      r.owner = nullptr;
      if (!r.running) r.routine.Reset();
      _routinesHaveHoles = true;
    }
  owner._routineCount = 0;
}

size_t Scene::engineRoutineCount() const {
  size_t n = 0;
  // Stopped entries stay in the vector until CompactRoutines, so its size would count too many.
  for (auto& r : _routines) n += r.owner != nullptr;
  return n;
}

void Scene::CompactRoutines() {
  if (!_routinesHaveHoles) return;
  _routines.erase(
      std::remove_if(_routines.begin(), _routines.end(), [](const EngineRoutine& r) { return !r.owner && !r.running; }),
      _routines.end());
  _routinesHaveHoles = false;
}

// ---- destruction ----

void Scene::Destroy(SceneObject& o) {
  if (o._destroyed || _tearingDown) return;
  if (!DestroyDeferred()) {
    DestroyImmediate(o);
    return;
  }
  // Destroying the same object twice before the flush queues it once.
  if (std::find(_destroyQueue.begin(), _destroyQueue.end(), &o) == _destroyQueue.end()) _destroyQueue.push_back(&o);
}

void Scene::Destroy(Component& c) {
  if (c._destroyed || _tearingDown) return;
  if (!DestroyDeferred()) {
    DestroyImmediate(c);
    return;
  }
  if (std::find(_destroyComponentQueue.begin(), _destroyComponentQueue.end(), &c) == _destroyComponentQueue.end())
    _destroyComponentQueue.push_back(&c);
}

void Scene::ProcessDestroyQueue() {
  if (_flushing) return;  // the outer call's loop picks up what was queued meanwhile
  _flushing = true;
  while (!_destroyComponentQueue.empty() || !_destroyQueue.empty()) {
    if (!_destroyComponentQueue.empty()) {
      Component* c = _destroyComponentQueue.back();
      // Popped before the callbacks run, since they may push more work onto either queue.
      // Components go before objects, and the latest request goes first.
      _destroyComponentQueue.pop_back();
      DestroyImmediate(*c);
      continue;
    }
    SceneObject* o = _destroyQueue.back();
    _destroyQueue.pop_back();
    DestroyImmediate(*o);
  }
  _flushing = false;
}

void Scene::DestroyImmediate(Component& c) {
  if (c._destroyed || _tearingDown) return;
  DispatchScope scope(*this);
  SceneObject& o = *c._object;
  DestroyComponentNow(c);
  auto& v = o._components;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->get() == &c) {
      v.erase(it);
      break;
    }
}

void Scene::DestroyComponentNow(Component& c) {
  if (c._activeAndEnabled) DisableComponent(c);
  StopRoutinesOf(c);
  RemoveFromLists(c);
  auto drop = [&c](std::vector<Component*>& v) { v.erase(std::remove(v.begin(), v.end(), &c), v.end()); };
  drop(_pendingStart);
  // Nulled rather than erased, because RunStarts may be walking this list by index.
  std::replace(_startScratch.begin(), _startScratch.end(), &c, static_cast<Component*>(nullptr));
  drop(_destroyComponentQueue);
  // OnDestroy is paired with Awake: a component that never awoke doesn't get it.
  if (c._awoken) c.OnDestroy();
  c._destroyed = true;
}

void Scene::DestroyImmediate(SceneObject& o) {
  if (o._destroyed || _tearingDown) return;
  DispatchScope scope(*this);
  // Deactivate the whole tree first, so OnDisable runs while neighbours exist.
  o._activeSelf = false;
  OnLivenessChanged(o);
  DestroyNow(o);
}

void Scene::DestroyNow(SceneObject& o) {
  // Marked first, so a Destroy on this object from one of its callbacks returns at once. Each
  // child removes itself from _children, which is what ends the loop below.
  o._destroyed = true;
  while (!o._transform._children.empty()) DestroyNow(*o._transform._children.back()->_object);
  // By index: an OnDestroy may add components to this object.
  for (size_t i = 0; i < o._components.size(); ++i)
    if (!o._components[i]->_destroyed) DestroyComponentNow(*o._components[i]);
  if (Transform* p = o._transform._parent) {
    auto& v = p->_children;
    v.erase(std::find(v.begin(), v.end(), &o._transform));
    o._transform._parent = nullptr;
  }
  // Drops any pending request for this object, so the queue isn't left pointing at freed memory.
  _destroyQueue.erase(std::remove(_destroyQueue.begin(), _destroyQueue.end(), &o), _destroyQueue.end());
  // Copied out because the reset below frees o; from there on the slot number is used alone.
  size_t idx = o._sceneIndex;
  if (idx < _objects.size() && _objects[idx].get() == &o) {
    _objects[idx].reset();
    _freeSlots.push_back(idx);
    --_objectCount;
    ++_shapeStamp;
  }
}

SceneObject* Scene::Find(std::string_view name) const {
  // A linear scan in slot order. Among objects sharing a name the lowest slot wins, and with slots
  // reused that need not be the oldest object.
  for (auto& o : _objects)
    if (o && o->_live && o->name == name) return o.get();
  return nullptr;
}

SceneObject* Scene::FindIncludingInactive(std::string_view name) const {
  for (auto& o : _objects)
    if (o && o->name == name) return o.get();
  return nullptr;
}

}  // namespace qm
