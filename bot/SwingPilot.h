#pragma once
// The autoplay bot's brain. It looks at what a player sees (where the body
// is and how it moves, the rope, the solid and electrified shapes on screen
// and the water line) and decides whether the finger is down, by imagining
// the next couple of seconds for a few choices of when to press or let go,
// with a simple model of how the swing feels. Pure logic: the bot feeds it a
// view each frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Curve.h"
#include "platform/core/Math.h"

namespace qm {

struct PilotBox {
  Vector2 min, max;
};

struct PilotView {
  // The body: a box with rounded ends as far as the pilot is concerned,
  // standing on its own up axis, which turns with the rope and spins off it.
  Vector2 position;  // the body's centre of mass
  Vector2 velocity;
  Vector2 up{0, 1};      // the body's up axis
  float spin = 0;        // radians a second, anticlockwise (the figure's flips)
  float radius = 0.45f;  // half the body's width
  float halfSpan = 0;    // from the shape's centre to the centres of its ends
  // From the centre of mass, in the body's axes: to the shape's centre, to
  // where the rope leaves the pack, and to where the rope holds the body.
  Vector2 shapeOffset;
  Vector2 ropeOriginOffset;
  Vector2 anchor{0, 0.4f};
  // The rope, when one is out.
  bool onRope = false;
  bool ropeOut = false;  // fired, maybe not yet biting
  Vector2 hook;
  float ropeLength = 0;  // the joint's current length
  float secondsOnRope = 0;
  bool held = false;  // the finger is down now

  // What is on screen.
  std::vector<PilotBox> ground;   // what the rope bites (and the body bumps)
  std::vector<PilotBox> hazards;  // electrified
  std::vector<Vector2> diamonds;
  float waterY = -7.5f;
};

// How the swing behaves, as a player learns it.
struct PilotFeel {
  float gravity = -20.0f;
  float ropeXDist = 2.0f;
  float minRopeLength = 2.0f;
  float yankPower = 0.0f;
  float createJointAfterSeconds = 0.0f;
  // Before minSwingUntilX (world x) the rope holds this long after the bite, pressed or not.
  float minSwingSeconds = 0.0f;
  float minSwingUntilX = 0.0f;
  float step = 0.02f;
  Curve retractionRamp = Curve::Constant(3.0f);
  Curve windResistanceForSpeed = Curve::Constant(0.0f);
  float mass = 1.0f;
  float angularDrag = 0.0f;
  // From the press to the bite beyond the joint delay: the routine's first
  // step and a frame of reaction (the press is sampled in the step it acts in).
  float biteLag = 0.04f;
  // What the simple model misses, learnt while playing: extra velocity per
  // step on the rope (along and across it, outward and forward), and the
  // extra kick when the rope bites and when it is let go.
  float ropeRadialDv = 0, ropeTangentDv = 0;
  float biteRadialDv = 0, biteTangentDv = 0;
  Vector2 releaseDv;
};

class SwingPilot {
 public:
  SwingPilot();
  ~SwingPilot();
  SwingPilot(const SwingPilot&) = delete;
  SwingPilot& operator=(const SwingPilot&) = delete;

  PilotFeel feel;
  // Threads a decision's first choices are shared among (the same answer
  // whatever the number; 1: all on the calling thread).
  int threads = 1;
  // Seconds imagined ahead, and the delays tried before the next change.
  float horizon = 3.6f;
  // Room kept from electrified parts, for what the model gets wrong.
  float hazardMargin = 0.35f;
  // The height the bot likes to travel at with nothing in the way, and how
  // much it cares; with something ahead, the middle of the widest way past it.
  float cruiseHeight = 3.0f;
  float roofY = 8.0f;  // the highest way past anything
  float cruiseWeight = 1.0f;
  // Dipping below this height is paid for, per unit.
  float floorHeight = 1.5f;
  float floorWeight = 4.0f;
  // Planned changes this many steps ahead are made at once.
  int switchWithin = 2;
  // The delays tried before each of the next changes of the finger (in
  // fixed steps): release-press-release when on the rope, and the other way.
  std::vector<std::vector<int>> delays{{0, 2, 4, 7, 11, 16, 23, 32}, {3, 8, 15, 26}, {6, 14, 26}};

  // True: hold the finger down for the next frame.
  bool Decide(const PilotView& view);
  // Room for this many shapes on screen, made once: a soak measures the
  // game's heap between runs, and the pilot's own vectors are kept out of it.
  void Reserve(size_t shapes);
  // Call after changing the feel's curves.
  void FeelChanged() { _tablesBuilt = false; }

  // What the last decision expected (for tools and tests).
  float lastScore() const { return _lastScore; }
  float lastTargetHeight() const { return _targetHeight; }
  // Decisions made and model steps imagined so far.
  int64_t decisions() const { return _decisions; }
  int64_t stepsImagined() const { return _stepsImagined; }
  int lastDelay() const { return _lastDelay; }

  struct Sim {
    Vector2 p, v;
    Vector2 up{0, 1};
    float spin = 0;
    bool onRope = false;
    bool firing = false;  // pressed, joint not yet made
    float fireTimer = 0;
    Vector2 hook;
    float length = 0;
    float attachedFor = 0;
    float lastShrinkSpeed = 0;
    bool dead = false;
    bool bumped = false;
    float hanging = 0;  // seconds at the top of a short rope
    float lowest = 1e9f;
    int stepsDone = 0;
  };
  // The state the view shows.
  static Sim FromView(const PilotView& view);
  // One model step with the finger `held`, among the shapes of the last
  // decision's view (the view given brings the body's own measures).
  void Step(Sim& s, bool held, const PilotView& view) const;
  // Step's parts: the rope (press, bite, release, reeling in), the body's
  // motion under gravity and the rope, and its contacts with the course.
  void StepRope(Sim& s, bool held, const PilotView& view) const;
  void StepMotion(Sim& s, const PilotView& view) const;
  void StepContacts(Sim& s, const PilotView& view) const;
  // The first ground above (x, y) among the last decision's shapes, or false.
  bool GroundAbove(Vector2 from, Vector2& hit) const;

 private:
  // The best score from state `s` with the finger `held` until one of the
  // delays of this level, then the other way round (and so on).
  float Search(const Sim& s, bool held, size_t level, int stepsLeft, const PilotView& view, int* bestFirst) const;
  float Finish(Sim s, bool firstHeld, int stepsLeft, const PilotView& view) const;
  // One imagined step with its bookkeeping; false once dead.
  bool Tick(Sim& s, bool held, const PilotView& view) const;
  // The score of keeping the finger `held` to the end.
  float Keep(Sim s, bool held, int stepsLeft, const PilotView& view) const;
  // The score after a change: the choices of `level`, or the rule of thumb past the last.
  float AfterChange(const Sim& s, bool held, size_t level, int stepsLeft, const PilotView& view) const;
  // Each change of `level` from `from` in turn (the state then, the delay),
  // until one falls past the end or the body dies on the way.
  template <class F>
  void ForEachChange(const Sim& from, bool held, size_t level, int stepsLeft, const PilotView& view, F&& change) const;
  float Terminal(const Sim& s, const PilotView& view) const;
  float DeathScore(const Sim& s, int stepsDone, const PilotView& view) const;
  bool DefaultHold(const Sim& s, const PilotView& view) const;
  static bool CircleHitsBox(Vector2 c, float r, const PilotBox& b);
  // A vector in the body's axes, in the world's.
  static Vector2 Local(const Sim& s, Vector2 v);
  // Where the rope leaves the body.
  static Vector2 RopeOrigin(const Sim& s, const PilotView& view);

  // The shapes of a view in columns along x: each column lists the shapes
  // that come within `reach` of it, so a roll-out step looks at a handful
  // instead of every shape on screen. Rebuilt for every decision into the
  // same vectors.
  struct Columns {
    static constexpr float kWidth = 1.0f;
    float x0 = 0;
    std::vector<uint32_t> start;  // column c's shapes are items[start[c] .. start[c+1])
    std::vector<uint16_t> items;
    void Build(const std::vector<PilotBox>& boxes, float from, float to, float reach);
    // The shapes near x (none off the view).
    template <class F>
    void ForEachNear(float x, F&& f) const;

   private:
    std::vector<uint32_t> _fill;
  };

  // A curve sampled finely once, read back by linear interpolation: the
  // roll-outs evaluate the feel's curves at every step.
  struct Table {
    float t0 = 0, t1 = 0, scale = 0;
    std::vector<float> v;
    void Build(const Curve& c);
    float operator()(float t) const;
  };
  float Retraction(float t) const { return _tablesBuilt ? _retraction(t) : feel.retractionRamp.Evaluate(t); }
  float Wind(float v) const { return _tablesBuilt ? _wind(v) : feel.windResistanceForSpeed.Evaluate(v); }

  float _lastScore = 0;
  float _targetHeight = 3.0f;
  // The middle of the widest way past the first thing in the way ahead.
  float TargetHeight(const PilotView& view) const;
  int64_t _decisions = 0;
  int64_t _stepsImagined = 0;
  struct Pool;
  std::unique_ptr<Pool> _pool;
  // The first level of Search, its branches shared among the pool's threads.
  float SearchShared(const Sim& start, bool held, int stepsLeft, const PilotView& view, int* bestFirst);
  int _lastDelay = 0;
  bool _tablesBuilt = false;
  Table _retraction, _wind;
  // The shapes of the last decision.
  std::vector<PilotBox> _ground, _hazards;
  Columns _groundColumns, _hazardColumns;
};

}  // namespace qm
