#include "tools/SwingPilot.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
constexpr float kDeath = -10000.0f;
constexpr float kReleaseAngleDeg = 38.0f;
constexpr float kMaxSecondsOnRope = 1.6f;
}  // namespace

bool SwingPilot::CircleHitsBox(Vector2 c, float r, const PilotBox& b) {
  float dx = std::max({b.min.x - c.x, 0.0f, c.x - b.max.x});
  float dy = std::max({b.min.y - c.y, 0.0f, c.y - b.max.y});
  return dx * dx + dy * dy < r * r;
}

bool SwingPilot::GroundAbove(const PilotView& view, Vector2 from, Vector2& hit) const {
  bool found = false;
  float best = 0;
  for (const PilotBox& b : view.ground) {
    if (from.x < b.min.x || from.x > b.max.x || b.max.y < from.y) continue;
    float y = std::max(b.min.y, from.y);
    if (!found || y < best) {
      best = y;
      found = true;
    }
  }
  if (found) hit = {from.x, best};
  return found;
}

void SwingPilot::Step(Sim& s, bool held, const PilotView& view) const {
  const float dt = feel.step;
  if (!held) {
    if (s.onRope) {
      Vector2 d = s.hook - s.p;
      float len = d.magnitude();
      if (len > 1e-4f) s.v += d / len * (s.lastShrinkSpeed / feel.mass);
      s.onRope = false;
    }
    s.firing = false;
  } else if (!s.onRope && !s.firing) {
    Vector2 hit;
    Vector2 origin = s.p + view.ropeOriginOffset + Vector2{feel.ropeXDist, 0};
    if (GroundAbove(view, origin, hit)) {
      s.firing = true;
      s.fireTimer = 0;
      s.hook = hit;
    }
  }
  if (s.firing) {
    // The joint comes one step after the press, and the delay after that.
    s.fireTimer += dt;
    if (s.fireTimer >= feel.createJointAfterSeconds + dt - 1e-5f) {
      s.firing = false;
      s.onRope = true;
      s.attachedFor = 0;
      s.lastShrinkSpeed = 0;
      float d = Vector2::Distance(s.p + view.ropeOriginOffset, s.hook);
      s.length = std::max(d - feel.yankPower, feel.minRopeLength);
    }
  }
  if (s.onRope) {
    float shrink = feel.retractionRamp.Evaluate(s.attachedFor) * dt;
    float next = std::max(feel.minRopeLength, s.length - shrink);
    s.lastShrinkSpeed = (s.length - next) / dt;
    s.length = next;
    s.attachedFor += dt;
  }

  Vector2 a{0, feel.gravity};
  if (!s.onRope) a.x -= feel.windResistanceForSpeed.Evaluate(s.v.x) / feel.mass;
  s.v += a * dt;
  s.p += s.v * dt;
  if (s.onRope) {
    Vector2 d = s.p - s.hook;
    float len = d.magnitude();
    if (len > 1e-4f) {
      Vector2 u = d / len;
      s.p = s.hook + u * s.length;
      s.v -= u * Vector2::Dot(s.v, u);
    }
  }

  for (const PilotBox& b : view.ground) {
    if (!CircleHitsBox(s.p, view.radius, b)) continue;
    s.bumped = true;
    // Push out along the shallowest side and stop the motion into it.
    float left = s.p.x + view.radius - b.min.x, right = b.max.x - (s.p.x - view.radius);
    float below = s.p.y + view.radius - b.min.y, above = b.max.y - (s.p.y - view.radius);
    float m = std::min({left, right, below, above});
    if (m == below) {
      s.p.y -= below;
      s.v.y = std::min(s.v.y, 0.0f);
    } else if (m == above) {
      s.p.y += above;
      s.v.y = std::max(s.v.y, 0.0f);
    } else if (m == left) {
      s.p.x -= left;
      s.v.x = std::min(s.v.x, 0.0f);
    } else {
      s.p.x += right;
      s.v.x = std::max(s.v.x, 0.0f);
    }
  }
  for (const PilotBox& b : view.hazards)
    if (CircleHitsBox(s.p, view.radius, b)) s.dead = true;
  if (!s.onRope && s.p.y < view.waterY) s.dead = true;
}

bool SwingPilot::DefaultHold(const Sim& s, const PilotView& view) const {
  if (s.onRope) {
    Vector2 d = s.p - s.hook;
    float angle = std::atan2(d.x, -d.y) * Mathf::Rad2Deg;  // forward of straight below
    bool swungThrough = angle >= kReleaseAngleDeg && s.v.y > 0;
    bool atTheTop = s.length <= feel.minRopeLength + 0.05f && s.attachedFor > 0.6f;
    return !(swungThrough || atTheTop || s.attachedFor > kMaxSecondsOnRope);
  }
  if (s.firing) return true;
  // Falling, or low: press (it bites as soon as there is ground above).
  (void)view;
  return s.v.y < 0 || s.p.y < view.waterY + 5.0f;
}

float SwingPilot::Rollout(const PilotView& view, bool heldNow, int first, int second) const {
  Sim s;
  s.p = view.position;
  s.v = view.velocity;
  s.onRope = view.onRope;
  s.hook = view.hook;
  s.length = view.onRope ? view.ropeLength : 0;
  s.attachedFor = view.secondsOnRope;
  s.firing = view.ropeOut && !view.onRope;
  const int steps = static_cast<int>(horizon / feel.step);
  float hanging = 0;
  for (int i = 0; i < steps; ++i) {
    bool held;
    if (first < 0 || i < first)
      held = heldNow;
    else if (second < 0 || i < first + second)
      held = !heldNow;
    else if (i == first + second)
      held = heldNow;
    else
      held = DefaultHold(s, view);
    Step(s, held, view);
    if (s.onRope && s.length <= feel.minRopeLength + 0.01f) hanging += feel.step;
    if (s.dead) return kDeath + static_cast<float>(i) * feel.step * 100.0f + (s.p.x - view.position.x);
  }
  // Progress, and the speed and height to carry it on.
  float score = s.p.x - view.position.x + 0.6f * std::max(s.v.x, 0.0f) + 0.3f * std::min(s.p.y - view.waterY, 12.0f);
  if (s.bumped) score -= 3.0f;
  // Hanging at the top of a short rope gets nowhere.
  score -= hanging * 4.0f;
  // Ending low, or off the rope with nothing to bite ahead, is trouble later.
  if (s.p.y < view.waterY + 3.0f) score -= (view.waterY + 3.0f - s.p.y) * 6.0f;
  Vector2 hit;
  if (!s.onRope && !GroundAbove(view, s.p + view.ropeOriginOffset + Vector2{feel.ropeXDist, 0}, hit)) score -= 25.0f;
  return score;
}

bool SwingPilot::Decide(const PilotView& view) {
  const bool heldNow = view.onRope || view.ropeOut || view.held;
  // Keep the present state unless a change scores better.
  float best = Rollout(view, heldNow, -1, -1);
  int bestDelay = -1;
  for (auto it = firstDelays.rbegin(); it != firstDelays.rend(); ++it)
    for (int second : secondDelays) {
      float s = Rollout(view, heldNow, *it, second);
      if (s > best + 1e-3f) {
        best = s;
        bestDelay = *it;
      }
    }
  _lastScore = best;
  _lastDelay = bestDelay;
  return bestDelay == 0 ? !heldNow : heldNow;
}

}  // namespace qm
