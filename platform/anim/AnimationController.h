#pragma once
// Animation controllers: named parameters (trigger, bool, float) that drive a
// graph of states per layer. A state has a length and a loop flag; while it
// plays, its tracks write values along curves (positions, alphas, poses) and
// its events call bound operations at given times. Transitions leave a state
// on parameter conditions, on exit time, or from "any state".
//
// Rules kept:
//  - Parameter names are hashed once (StringToHash); ids address them.
//  - A trigger stays set until a transition whose conditions use it is taken.
//  - Each layer takes at most one transition per step; any-state transitions
//    are tested before those of the current state, each list in order.
//  - Entering a state restarts it at time 0: its tracks capture their start
//    values, events at time 0 fire, and it is sampled at once.
//  - A state that does not loop writes its tracks up to its end, then leaves
//    the values alone until it is entered again. Its blends (by a float
//    parameter) are written every step it plays.
//  - Controllers step in the frame's animation phase (AnimationSystem), with
//    the frame's game time, while their object is live and they are enabled.
//
// The graph is scene data: the scene builder adds layers, states, tracks,
// events and transitions with the builder calls below before the first step.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Curve.h"
#include "platform/core/Math.h"

namespace qm {

class SceneObject;
class AnimationController;

enum class AnimParamType { Trigger, Bool, Float };

struct AnimCondition {
  enum class Mode { If, IfNot, Greater, Less };
  Mode mode = Mode::If;
  int paramId = 0;
  float threshold = 0;
};

struct AnimTransition {
  static constexpr int AnyState = -1;
  int from = AnyState;  // state index in the layer
  int to = 0;
  std::vector<AnimCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;  // normalised time of the source state
  // Any-state only: whether it may re-enter the state already playing.
  bool canTransitionToSelf = false;

  // Builder helpers, chainable.
  AnimTransition& When(int paramId) { return Add({AnimCondition::Mode::If, paramId, 0}); }
  AnimTransition& WhenNot(int paramId) { return Add({AnimCondition::Mode::IfNot, paramId, 0}); }
  AnimTransition& WhenGreater(int paramId, float v) { return Add({AnimCondition::Mode::Greater, paramId, v}); }
  AnimTransition& WhenLess(int paramId, float v) { return Add({AnimCondition::Mode::Less, paramId, v}); }
  AnimTransition& AtExitTime(float normalized = 1.0f) {
    hasExitTime = true;
    exitTime = normalized;
    return *this;
  }
  AnimTransition& ToSelf(bool on = true) {
    canTransitionToSelf = on;
    return *this;
  }

 private:
  AnimTransition& Add(AnimCondition c) {
    conditions.push_back(c);
    return *this;
  }
};

// A value written every step while the state plays: apply(value) with
//   value = from + (to - from) * curve(time), or curve(time) alone when
// neither end is given. `from` may be captured from the scene at entry, so a
// state can move or fade whatever is showing from where it stands.
struct AnimTrack {
  Curve curve;
  std::function<void(float)> apply;
  std::function<float()> capture;  // optional: the start value, read at entry
  bool tween = false;
  float from = 0, to = 0;
};

// A float parameter handed to apply() every step while the state plays: a
// blend of the state's pose by that parameter, as a blend tree is.
struct AnimBlend {
  int paramId = 0;
  std::function<void(float)> apply;
};

struct AnimEvent {
  float time = 0;  // seconds into the state
  std::function<void()> fn;
};

struct AnimState {
  std::string name;
  float length = 0;  // seconds; 0 = a still pose
  bool loop = false;
  float speed = 1.0f;
  std::vector<AnimTrack> tracks;
  std::vector<AnimBlend> blends;
  std::vector<AnimEvent> events;

  // Builder helpers, chainable.
  AnimState& Event(float time, std::function<void()> fn);
  AnimState& OnEnter(std::function<void()> fn) { return Event(0, std::move(fn)); }
  AnimState& OnEnd(std::function<void()> fn) { return Event(length, std::move(fn)); }
  AnimState& Show(SceneObject* o, float at = 0);
  AnimState& Hide(SceneObject* o, float at = 0);
  // apply(the float parameter's value) every step, settled or not.
  AnimState& Blend(int paramId, std::function<void(float)> apply);
  // apply(curve(t)) every step.
  AnimState& Track(Curve c, std::function<void(float)> apply);
  // apply(from + (to - from) * progress(t)) with fixed ends.
  AnimState& Tween(float from, float to, Curve progress, std::function<void(float)> apply);
  // As above, with `from` read from the scene when the state is entered.
  AnimState& TweenFromCurrent(std::function<float()> capture, float to, Curve progress,
                              std::function<void(float)> apply);
  // Transform helpers: local position and uniform local scale.
  AnimState& MoveLocal(Transform* t, Vector3 from, Vector3 to, Curve progress);
  AnimState& MoveLocalFromCurrent(Transform* t, Vector3 to, Curve progress);
  AnimState& ScaleLocal(Transform* t, Curve scale);
};

struct AnimLayer {
  std::string name;
  // Deques: builders keep references to states while adding more.
  std::deque<AnimState> states;
  std::deque<AnimTransition> transitions;  // from a state or from any state
  int defaultState = 0;

  int StateIndex(std::string_view stateName) const;  // -1 if absent
  AnimState& State(std::string_view stateName);      // throws if absent
};

class AnimationController : public Component {
 public:
  // FNV-1a of the name: stable across runs, so ids may be kept in statics.
  static int StringToHash(std::string_view name);

  // ---- definition (scene data) ----
  int AddTrigger(std::string name);
  int AddBool(std::string name, bool initial = false);
  int AddFloat(std::string name, float initial = 0);
  AnimLayer& AddLayer(std::string name);
  AnimLayer& layer(int index) { return *_layers[static_cast<size_t>(index)].def; }
  int layerCount() const { return static_cast<int>(_layers.size()); }
  // Adds a state to a layer; the first added is the layer's default.
  AnimState& AddState(AnimLayer& layer, std::string name, float length = 0, bool loop = false);
  AnimTransition& AddTransition(AnimLayer& layer, std::string_view from, std::string_view to);
  AnimTransition& AddAnyStateTransition(AnimLayer& layer, std::string_view to);

  // ---- parameters ----
  bool HasParameter(int id) const { return Find(id) != nullptr; }
  void SetTrigger(int id);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  bool IsTriggerSet(int id) const;
  void SetBool(int id, bool v);
  void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v); }
  bool GetBool(int id) const;
  void SetFloat(int id, float v);
  void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v); }
  float GetFloat(int id) const;

  // ---- playback ----
  float speed = 1.0f;
  // Advances every layer by dt seconds of game time (the animation system
  // calls this once per frame).
  void Step(float dt);
  // Jumps a layer to a state at once, as a transition would.
  void Play(std::string_view stateName, int layerIndex = 0);
  const std::string& CurrentStateName(int layerIndex = 0) const;
  bool IsInState(std::string_view stateName, int layerIndex = 0) const;
  float StateTime(int layerIndex = 0) const;
  // Time in the state divided by its length (0 for a still pose).
  float NormalizedTime(int layerIndex = 0) const;
  // Times any state of the layer has been entered (for tests and tools).
  int64_t entryCount(int layerIndex = 0) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Param {
    int id;
    AnimParamType type;
    std::string name;
    float value;  // bools and triggers as 0 / 1
  };
  struct LayerRuntime {
    std::unique_ptr<AnimLayer> def;  // stable address while layers are added
    int current = -1;
    float time = 0;
    int64_t entries = 0;
    bool settled = false;     // the pose is final until the next entry
    uint64_t generation = 0;  // bumps on every entry, so events can tell
  };

  Param* Find(int id);
  const Param* Find(int id) const;
  Param* FindTyped(int id, AnimParamType type, const char* op);
  int AddParam(std::string name, AnimParamType type, float value);
  void Enter(LayerRuntime& l, int state);
  void Advance(LayerRuntime& l, float dt);
  void Sample(LayerRuntime& l);
  bool FireEvents(LayerRuntime& l, float from, float to, bool includeFrom);
  bool ConditionsHold(const AnimTransition& t) const;
  bool TryTransition(LayerRuntime& l);

  std::vector<Param> _params;
  std::vector<LayerRuntime> _layers;
  bool _registered = false;
};

}  // namespace qm
