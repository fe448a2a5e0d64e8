/*
 * Builds a graph of states per layer and plays it. Step enters a layer's default state the first
 * time, otherwise moves its time on through Advance, and then tries one transition. Enter is the
 * single way into a state, for Step, Play and transitions alike, and raises the layer's generation
 * so that a running FireEvents notices when a callback has moved the layer. Setters only change
 * parameter values, which take effect when a transition test or Sample reads them.
 */
#include "platform/anim/AnimationController.h"

#include <cmath>
#include <stdexcept>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace qm {

namespace {
// A step longer than this many loops of a looping state fires the events of
// the last loops only; such steps only happen after a stall.
constexpr int kMaxLoopsPerStep = 16;
}  // namespace

// ---- state builders ----

AnimState& AnimState::Event(float time, std::function<void()> fn) {
  // Events fire in the order they were added, not by time, when one step covers several. One
  // placed past the state's length never fires, and in a still pose only events at time 0 do, on
  // entry.
  events.push_back({time, std::move(fn)});
  return *this;
}

AnimState& AnimState::Show(SceneObject* o, float at) {
  return Event(at, [o] { o->SetActive(true); });
}

AnimState& AnimState::Hide(SceneObject* o, float at) {
  return Event(at, [o] { o->SetActive(false); });
}

AnimState& AnimState::Track(Curve c, std::function<void(float)> apply) {
  AnimTrack t;
  t.curve = std::move(c);
  t.apply = std::move(apply);
  tracks.push_back(std::move(t));
  return *this;
}

AnimState& AnimState::Blend(int paramId, std::function<void(float)> apply) {
  blends.push_back({paramId, std::move(apply)});
  return *this;
}

AnimState& AnimState::Tween(float from, float to, Curve progress, std::function<void(float)> apply) {
  AnimTrack t;
  t.curve = std::move(progress);
  t.apply = std::move(apply);
  t.tween = true;
  t.from = from;
  t.to = to;
  tracks.push_back(std::move(t));
  return *this;
}

AnimState& AnimState::TweenFromCurrent(std::function<float()> capture, float to, Curve progress,
                                       std::function<void(float)> apply) {
  Tween(0, to, std::move(progress), std::move(apply));
  // Tween has just pushed this track; Enter replaces its start of 0 with the captured value on
  // every entry.
  tracks.back().capture = std::move(capture);
  return *this;
}

AnimState& AnimState::MoveLocal(Transform* t, Vector3 from, Vector3 to, Curve progress) {
  // The tween runs from 0 to 1, so k is the curve's own value, and the unclamped blend lets a
  // curve overshoot: from 0 to 10 on an axis, k = 1.1 gives 11.
  return Tween(0, 1, std::move(progress),
               [t, from, to](float k) { t->SetLocalPosition(Vector3::LerpUnclamped(from, to, k)); });
}

AnimState& AnimState::MoveLocalFromCurrent(Transform* t, Vector3 to, Curve progress) {
  // One shared start point for the three axes, captured at entry.
  auto start = std::make_shared<Vector3>();
  return TweenFromCurrent(
      [t, start] {
        *start = t->localPosition();
        // With a start of 0 and an end of 1 the tween passes the curve value through, and the
        // blend uses the captured point.
        return 0.0f;
      },
      1, std::move(progress), [t, start, to](float k) { t->SetLocalPosition(Vector3::LerpUnclamped(*start, to, k)); });
}

AnimState& AnimState::ScaleLocal(Transform* t, Curve scale) {
  return Track(std::move(scale), [t](float s) { t->SetLocalScale({s, s, s}); });
}

int AnimLayer::StateIndex(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

AnimState& AnimLayer::State(std::string_view stateName) {
  int i = StateIndex(stateName);
  if (i < 0)
    throw std::invalid_argument("animation layer '" + name + "' has no state '" + std::string(stateName) + "'");
  return states[static_cast<size_t>(i)];
}

// ---- definition ----

int AnimationController::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  // Unsigned arithmetic wraps as the hash needs, and unsigned bytes give the same id whether or
  // not char is signed. The id may come out negative.
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return static_cast<int>(h);
}

int AnimationController::AddParam(std::string name, AnimParamType type, float value) {
  int id = StringToHash(name);
  // Adding a name again keeps its id but resets its type and value. Two names with one hash are
  // refused, since lookups go by id alone.
  if (Param* p = Find(id)) {
    if (p->name != name)
      throw std::invalid_argument("animation parameters '" + p->name + "' and '" + name + "' hash alike");
    p->type = type;
    p->value = value;
    return id;
  }
  _params.push_back({id, type, std::move(name), value});
  return id;
}

int AnimationController::AddTrigger(std::string name) { return AddParam(std::move(name), AnimParamType::Trigger, 0); }
int AnimationController::AddBool(std::string name, bool initial) {
  return AddParam(std::move(name), AnimParamType::Bool, initial ? 1.0f : 0.0f);
}
int AnimationController::AddFloat(std::string name, float initial) {
  return AddParam(std::move(name), AnimParamType::Float, initial);
}

AnimLayer& AnimationController::AddLayer(std::string name) {
  LayerRuntime l;
  l.def = std::make_unique<AnimLayer>();
  l.def->name = std::move(name);
  _layers.push_back(std::move(l));
  return *_layers.back().def;
}

AnimState& AnimationController::AddState(AnimLayer& layer, std::string name, float length, bool loop) {
  if (layer.StateIndex(name) >= 0)
    throw std::invalid_argument("animation layer '" + layer.name + "' already has a state '" + name + "'");
  AnimState s;
  s.name = std::move(name);
  // A negative length becomes 0, and a state of length 0 cannot loop, because wrapping time
  // divides by the length.
  s.length = length < 0 ? 0 : length;
  s.loop = loop && s.length > 0;
  layer.states.push_back(std::move(s));
  return layer.states.back();
}

AnimTransition& AnimationController::AddTransition(AnimLayer& layer, std::string_view from, std::string_view to) {
  AnimTransition t;
  t.from = layer.StateIndex(from);
  t.to = layer.StateIndex(to);
  if (t.from < 0 || t.to < 0)
    throw std::invalid_argument("animation layer '" + layer.name + "': no state for a transition '" +
                                std::string(from) + "' -> '" + std::string(to) + "'");
  layer.transitions.push_back(std::move(t));
  return layer.transitions.back();
}

AnimTransition& AnimationController::AddAnyStateTransition(AnimLayer& layer, std::string_view to) {
  AnimTransition t;
  t.from = AnimTransition::AnyState;
  t.to = layer.StateIndex(to);
  if (t.to < 0)
    throw std::invalid_argument("animation layer '" + layer.name + "': no state '" + std::string(to) +
                                "' for an any-state transition");
  layer.transitions.push_back(std::move(t));
  return layer.transitions.back();
}

// ---- parameters ----

AnimationController::Param* AnimationController::Find(int id) {
  for (auto& p : _params)
    if (p.id == id) return &p;
  return nullptr;
}

const AnimationController::Param* AnimationController::Find(int id) const {
  for (auto& p : _params)
    if (p.id == id) return &p;
  return nullptr;
}

AnimationController::Param* AnimationController::FindTyped(int id, AnimParamType type, const char* op) {
  Param* p = Find(id);
  if (p && p->type == type) return p;
  // Scene data that names a parameter the controller lacks is a wiring fault:
  // say so, and leave the controller as it is.
  EngineLog::Warning(Str("Animation controller '", name(), "': ", op, " on ",
                         p ? "parameter '" + p->name + "' of another kind" : Str("unknown parameter id ", id)));
  return nullptr;
}

void AnimationController::SetTrigger(int id) {
  if (Param* p = FindTyped(id, AnimParamType::Trigger, "SetTrigger")) p->value = 1;
}
void AnimationController::ResetTrigger(int id) {
  if (Param* p = FindTyped(id, AnimParamType::Trigger, "ResetTrigger")) p->value = 0;
}
bool AnimationController::IsTriggerSet(int id) const {
  // Unlike the setters, the getters give false or 0 for an unknown id or another kind without a
  // warning.
  const Param* p = Find(id);
  return p && p->type == AnimParamType::Trigger && p->value != 0;
}
void AnimationController::SetBool(int id, bool v) {
  if (Param* p = FindTyped(id, AnimParamType::Bool, "SetBool")) p->value = v ? 1.0f : 0.0f;
}
bool AnimationController::GetBool(int id) const {
  const Param* p = Find(id);
  return p && p->type == AnimParamType::Bool && p->value != 0;
}
void AnimationController::SetFloat(int id, float v) {
  if (Param* p = FindTyped(id, AnimParamType::Float, "SetFloat")) p->value = v;
}
float AnimationController::GetFloat(int id) const {
  const Param* p = Find(id);
  return p && p->type == AnimParamType::Float ? p->value : 0.0f;
}

// ---- playback ----

void AnimationController::OnEnable() {
  if (!_registered) {
    AnimationSystem::Ensure(scene()).Register(this);
    _registered = true;
  }
}

// The layers keep their state and time, so enabling again resumes where playback stopped. The flag
// makes a second call, as from OnDestroy, do nothing.
void AnimationController::OnDisable() {
  if (_registered) {
    if (auto* s = scene().GetSystem<AnimationSystem>()) s->Unregister(this);
    _registered = false;
  }
}

void AnimationController::OnDestroy() { OnDisable(); }

void AnimationController::Enter(LayerRuntime& l, int state) {
  l.current = state;
  l.time = 0;
  l.settled = false;
  ++l.entries;
  ++l.generation;
  AnimState& s = l.def->states[static_cast<size_t>(state)];
  // Start values are read before the first sample, which may write the very property being
  // captured. Events come last, so a callback that moves the layer on is not overwritten by this
  // state's pose.
  for (auto& t : s.tracks)
    if (t.capture) t.from = t.capture();
  Sample(l);
  FireEvents(l, 0, 0, true);
}

void AnimationController::Sample(LayerRuntime& l) {
  AnimState& s = l.def->states[static_cast<size_t>(l.current)];
  // Blends come before the early return, so a settled state still follows its parameter; a missing
  // one counts as 0.
  for (const AnimBlend& b : s.blends) {
    const Param* p = Find(b.paramId);
    b.apply(p ? p->value : 0.0f);
  }
  if (s.tracks.empty() || l.settled) return;
  float t = l.time;
  // With length 2 and time 2.3, a looping state samples at 0.3; one that does not loop samples at
  // 2 and then settles.
  if (s.length > 0) t = s.loop ? std::fmod(t, s.length) : std::min(t, s.length);
  // A still pose, or a played-out state that does not loop, holds its last
  // values: write them once and leave the scene alone after that.
  if (!s.loop && t >= s.length) l.settled = true;
  for (auto& tr : s.tracks) {
    // An empty curve counts as 1, so such a tween goes straight to its end. From 2 to 10 with a
    // curve value of 0.25 gives 4.
    float v = tr.curve.empty() ? 1.0f : tr.curve.Evaluate(t);
    tr.apply(tr.tween ? tr.from + (tr.to - tr.from) * v : v);
  }
}

// Fires the events of the current state with times in (from, to], or [from,
// to] when includeFrom. Returns false if a callback moved the layer on.
bool AnimationController::FireEvents(LayerRuntime& l, float from, float to, bool includeFrom) {
  const uint64_t gen = l.generation;
  const int state = l.current;
  const size_t n = l.def->states[static_cast<size_t>(state)].events.size();
  for (size_t i = 0; i < n; ++i) {
    // Re-read through the layer each time: a callback may add states.
    AnimEvent& e = l.def->states[static_cast<size_t>(state)].events[i];
    bool inside = includeFrom ? (e.time >= from && e.time <= to) : (e.time > from && e.time <= to);
    if (!inside || !e.fn) continue;
    e.fn();
    // The callback has entered another state or restarted this one, so the remaining events of the
    // old entry must not run.
    if (l.generation != gen) return false;
  }
  return true;
}

void AnimationController::Advance(LayerRuntime& l, float dt) {
  AnimState& s = l.def->states[static_cast<size_t>(l.current)];
  const float before = l.time;
  const float after = before + dt * s.speed;
  // Stored before events fire, so callbacks read the new time. It is not wrapped: a looping state
  // counts on past its length, and an exit time of 3 means three laps.
  l.time = after;
  const uint64_t gen = l.generation;
  if (s.length > 0 && after > before) {
    if (!s.loop) {
      // The end is included and passed once, so an event at the full length fires once per entry.
      // Length 1, before 0.9 and after 1.2 checks (0.9, 1].
      if (before < s.length && !FireEvents(l, before, std::min(after, s.length), false)) return;
    } else {
      const float L = s.length;
      int64_t k0 = static_cast<int64_t>(std::floor(before / L));
      int64_t k1 = static_cast<int64_t>(std::floor(after / L));
      // With L = 0.5, before = 0.1 and after = 20.1, k1 is 40 and k0 rises from 0 to 24. Lap 24 is
      // then not the first, so it is scanned from its start, time 0 included.
      if (k1 - k0 > kMaxLoopsPerStep) k0 = k1 - kMaxLoopsPerStep;
      // The span is cut at each lap: L = 2, before 1.5 and after 2.5 checks (1.5, 2] and then [0,
      // 0.5], so events at the end fire before those at the next start.
      for (int64_t k = k0; k <= k1; ++k) {
        bool first = k == static_cast<int64_t>(std::floor(before / L));
        float a = first ? before - static_cast<float>(k) * L : 0.0f;
        float b = k == k1 ? after - static_cast<float>(k) * L : L;
        if (!FireEvents(l, a, b, !first)) return;
      }
    }
  }
  if (l.generation == gen) Sample(l);
}

bool AnimationController::ConditionsHold(const AnimTransition& t) const {
  // No conditions at all counts as true, while a condition on a missing parameter blocks the
  // transition.
  for (const auto& c : t.conditions) {
    const Param* p = Find(c.paramId);
    if (!p) return false;
    switch (c.mode) {
      case AnimCondition::Mode::If:
        if (p->value == 0) return false;
        break;
      case AnimCondition::Mode::IfNot:
        if (p->value != 0) return false;
        break;
      case AnimCondition::Mode::Greater:
        if (!(p->value > c.threshold)) return false;
        break;
      case AnimCondition::Mode::Less:
        if (!(p->value < c.threshold)) return false;
        break;
    }
  }
  return true;
}

bool AnimationController::TryTransition(LayerRuntime& l) {
  const AnimLayer& def = *l.def;
  const AnimState& s = def.states[static_cast<size_t>(l.current)];
  // A still pose counts as fully played here, so the default exit time of 1 does not hold it back,
  // although NormalizedTime reports 0 for it.
  const float normalized = s.length > 0 ? l.time / s.length : 1.0f;
  // Any-state transitions first, then the current state's, each in order.
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimTransition& t : def.transitions) {
      bool any = t.from == AnimTransition::AnyState;
      if (pass == 0 ? !any : (any || t.from != l.current)) continue;
      if (any && t.to == l.current && !t.canTransitionToSelf) continue;
      // Exit time binds only transitions from the current state; any-state ones ignore it.
      if (!any && t.hasExitTime && normalized < t.exitTime) continue;
      if (!ConditionsHold(t)) continue;
      // Triggers are cleared only when the whole transition is accepted, so a failed test leaves
      // them set. Clearing before Enter lets a trigger set by the new state's opening events
      // survive.
      for (const auto& c : t.conditions)
        if (Param* p = Find(c.paramId); p && p->type == AnimParamType::Trigger) p->value = 0;
      Enter(l, t.to);
      return true;
    }
  }
  return false;
}

void AnimationController::Step(float dt) {
  dt *= speed;
  for (auto& l : _layers) {
    if (l.def->states.empty()) continue;
    if (l.current < 0) {
      // The first step only enters the state at time 0; its dt is not spent.
      Enter(l, l.def->defaultState);
    } else {
      Advance(l, dt);
    }
    TryTransition(l);
  }
}

void AnimationController::Play(std::string_view stateName, int layerIndex) {
  LayerRuntime& l = _layers.at(static_cast<size_t>(layerIndex));
  int s = l.def->StateIndex(stateName);
  if (s < 0) {
    EngineLog::Warning(
        Str("Animation controller '", name(), "': no state '", stateName, "' in layer '", l.def->name, "'"));
    return;
  }
  // No conditions are checked and no triggers cleared, and naming the state already playing
  // restarts it.
  Enter(l, s);
}

const std::string& AnimationController::CurrentStateName(int layerIndex) const {
  static const std::string none;
  const LayerRuntime& l = _layers.at(static_cast<size_t>(layerIndex));
  // Before the first step this names the default state, though it has not been entered yet; a
  // layer without states gives an empty name.
  int s = l.current >= 0 ? l.current : (l.def->states.empty() ? -1 : l.def->defaultState);
  return s >= 0 ? l.def->states[static_cast<size_t>(s)].name : none;
}

bool AnimationController::IsInState(std::string_view stateName, int layerIndex) const {
  return CurrentStateName(layerIndex) == stateName;
}

float AnimationController::StateTime(int layerIndex) const { return _layers.at(static_cast<size_t>(layerIndex)).time; }

float AnimationController::NormalizedTime(int layerIndex) const {
  const LayerRuntime& l = _layers.at(static_cast<size_t>(layerIndex));
  if (l.current < 0) return 0;
  float len = l.def->states[static_cast<size_t>(l.current)].length;
  // Laps add up in a looping state: time 5 in a length of 2 gives 2.5.
  return len > 0 ? l.time / len : 0.0f;
}

int64_t AnimationController::entryCount(int layerIndex) const {
  return _layers.at(static_cast<size_t>(layerIndex)).entries;
}

}  // namespace qm
