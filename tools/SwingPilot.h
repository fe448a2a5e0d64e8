#pragma once
// The autoplay bot's brain. It looks at what a player sees (where the body
// is and how it moves, the rope, the solid and electrified shapes on screen
// and the water line) and decides whether the finger is down, by imagining
// the next couple of seconds for a few choices of when to press or let go,
// with a simple model of how the swing feels. Pure logic: the bot feeds it a
// view each frame.

#include <vector>

#include "platform/core/Curve.h"
#include "platform/core/Math.h"

namespace qm {

struct PilotBox {
  Vector2 min, max;
};

struct PilotView {
  // The body.
  Vector2 position;        // visible centre
  Vector2 velocity;
  float radius = 0.45f;
  Vector2 ropeOriginOffset;  // from the centre to where the rope starts on the pack
  // The rope, when one is out.
  bool onRope = false;
  bool ropeOut = false;    // fired, maybe not yet biting
  Vector2 hook;
  float ropeLength = 0;    // the joint's current length
  float secondsOnRope = 0;
  bool held = false;       // the finger is down now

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
  float step = 0.02f;
  Curve retractionRamp = Curve::Constant(3.0f);
  Curve windResistanceForSpeed = Curve::Constant(0.0f);
  float mass = 1.0f;
};

class SwingPilot {
 public:
  PilotFeel feel;
  // Seconds imagined ahead, and the delays tried before the next change.
  float horizon = 3.0f;
  std::vector<int> firstDelays{0, 2, 4, 7, 11, 16, 23, 32};
  std::vector<int> secondDelays{3, 6, 10, 15, 22, 32, 45};

  // True: hold the finger down for the next frame.
  bool Decide(const PilotView& view);

  // What the last decision expected (for tools and tests).
  float lastScore() const { return _lastScore; }
  int lastDelay() const { return _lastDelay; }

  struct Sim {
    Vector2 p, v;
    bool onRope = false;
    bool firing = false;   // pressed, joint not yet made
    float fireTimer = 0;
    Vector2 hook;
    float length = 0;
    float attachedFor = 0;
    float lastShrinkSpeed = 0;
    bool dead = false;
    bool bumped = false;
    int diamonds = 0;
  };
  // One model step with the finger `held`.
  void Step(Sim& s, bool held, const PilotView& view) const;
  // The first ground above (x, y), or false.
  bool GroundAbove(const PilotView& view, Vector2 from, Vector2& hit) const;

 private:
  // Keeps the present state for `first` steps, switches, keeps that for
  // `second` steps, switches back, then plays by rule of thumb (-1: never).
  float Rollout(const PilotView& view, bool heldNow, int first, int second) const;
  bool DefaultHold(const Sim& s, const PilotView& view) const;
  static bool CircleHitsBox(Vector2 c, float r, const PilotBox& b);

  float _lastScore = 0;
  int _lastDelay = 0;
};

}  // namespace qm
