#include "tools/SwingPilot.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
constexpr float kDeath = -10000.0f;
constexpr float kReleaseAngleDeg = 38.0f;
constexpr float kMaxSecondsOnRope = 1.6f;
}  // namespace

void SwingPilot::Table::Build(const Curve& c) {
  constexpr int kSamples = 1024;
  v.assign(kSamples + 1, 0.0f);
  if (c.empty()) return;
  t0 = c.keys().front().time;
  t1 = c.keys().back().time;
  scale = t1 > t0 ? static_cast<float>(kSamples) / (t1 - t0) : 0.0f;
  for (int i = 0; i <= kSamples; ++i)
    v[static_cast<size_t>(i)] = c.Evaluate(t0 + (t1 - t0) * static_cast<float>(i) / static_cast<float>(kSamples));
}

float SwingPilot::Table::operator()(float t) const {
  if (v.empty()) return 0.0f;
  if (!(t > t0) || scale == 0) return v.front();
  if (t >= t1) return v.back();
  const float x = (t - t0) * scale;
  const size_t i = std::min(static_cast<size_t>(x), v.size() - 2);
  const float f = x - static_cast<float>(i);
  return v[i] + (v[i + 1] - v[i]) * f;
}

bool SwingPilot::CircleHitsBox(Vector2 c, float r, const PilotBox& b) {
  float dx = std::max({b.min.x - c.x, 0.0f, c.x - b.max.x});
  float dy = std::max({b.min.y - c.y, 0.0f, c.y - b.max.y});
  return dx * dx + dy * dy < r * r;
}

bool SwingPilot::GroundAbove(const PilotView& view, Vector2 from, Vector2& hit) const {
  bool found = false;
  float best = 0;
  const bool sorted = &view == &_sorted;
  for (const PilotBox& b : view.ground) {
    if (sorted && b.min.x > from.x) break;  // in order along x: none further on covers x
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
      s.v += feel.releaseDv;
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
    if (s.fireTimer >= feel.createJointAfterSeconds + feel.biteLag - 1e-5f) {
      s.firing = false;
      s.onRope = true;
      s.attachedFor = 0;
      s.lastShrinkSpeed = 0;
      float d = Vector2::Distance(s.p + view.ropeOriginOffset, s.hook);
      s.length = std::max(d - feel.yankPower, feel.minRopeLength);
    }
  }
  if (s.onRope) {
    float shrink = Retraction(s.attachedFor) * dt;
    float next = std::max(feel.minRopeLength, s.length - shrink);
    s.lastShrinkSpeed = (s.length - next) / dt;
    s.length = next;
    s.attachedFor += dt;
  }

  Vector2 a{0, feel.gravity};
  if (!s.onRope) a.x -= Wind(s.v.x) / feel.mass;
  s.v += a * dt;
  s.p += s.v * dt;
  if (s.onRope) {
    Vector2 d = s.p - s.hook;
    float len = d.magnitude();
    if (len > 1e-4f) {
      Vector2 u = d / len, t{-u.y, u.x};
      s.p = s.hook + u * (s.length + feel.anchorOffset);
      s.v -= u * Vector2::Dot(s.v, u);
      if (s.attachedFor <= dt * 1.5f)
        s.v += u * feel.biteRadialDv + t * feel.biteTangentDv;
      else
        s.v += u * feel.ropeRadialDv + t * feel.ropeTangentDv;
    }
  }

  const bool sorted = &view == &_sorted;
  for (const PilotBox& b : view.ground) {
    if (sorted && b.min.x > s.p.x + view.radius) break;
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
  s.lowest = std::min(s.lowest, s.p.y);
  for (const PilotBox& b : view.hazards) {
    if (sorted && b.min.x > s.p.x + view.radius + hazardMargin) break;
    if (CircleHitsBox(s.p, view.radius + hazardMargin, b)) s.dead = true;
  }
  if (!s.onRope && s.p.y < view.waterY) s.dead = true;
}

bool SwingPilot::DefaultHold(const Sim& s, const PilotView& view) const {
  if (s.onRope) {
    Vector2 d = s.p - s.hook;
    // Forward of straight below by the release angle or more (the angle
    // atan2(d.x, -d.y), compared without the trigonometry).
    static const float kCos = std::cos(kReleaseAngleDeg * Mathf::Deg2Rad), kSin = std::sin(kReleaseAngleDeg * Mathf::Deg2Rad);
    bool swungThrough = d.x >= 0 && d.x * kCos + d.y * kSin >= 0 && (d.x != 0 || d.y != 0) && s.v.y > 0;
    bool atTheTop = s.length <= feel.minRopeLength + 0.05f && s.attachedFor > 0.6f;
    return !(swungThrough || atTheTop || s.attachedFor > kMaxSecondsOnRope);
  }
  if (s.firing) return true;
  // Falling, or low: press (it bites as soon as there is ground above).
  (void)view;
  return s.v.y < 0 || s.p.y < view.waterY + 5.0f;
}

float SwingPilot::DeathScore(const Sim& s, int stepsDone, const PilotView& view) const {
  // Later and farther is better, if it must be.
  return kDeath + static_cast<float>(stepsDone) * feel.step * 100.0f + (s.p.x - view.position.x);
}

float SwingPilot::Terminal(const Sim& s, const PilotView& view) const {
  // Progress, and the speed and height to carry it on.
  float score = s.p.x - view.position.x + 0.6f * std::max(s.v.x, 0.0f) - cruiseWeight * std::fabs(s.p.y - cruiseHeight);
  if (s.bumped) score -= 3.0f;
  if (s.lowest < floorHeight) score -= (floorHeight - s.lowest) * floorWeight;
  // Hanging at the top of a short rope gets nowhere.
  score -= s.hanging * 4.0f;
  // Ending low, or off the rope with nothing to bite ahead, is trouble later.
  if (s.p.y < view.waterY + 3.0f) score -= (view.waterY + 3.0f - s.p.y) * 6.0f;
  Vector2 hit;
  if (!s.onRope && !GroundAbove(view, s.p + view.ropeOriginOffset + Vector2{feel.ropeXDist, 0}, hit)) score -= 25.0f;
  return score;
}

float SwingPilot::Finish(Sim s, bool firstHeld, int stepsLeft, const PilotView& view) const {
  // The change just made lasts a few steps before the rule of thumb takes over.
  for (int i = 0; i < stepsLeft; ++i) {
    Step(s, i < 3 ? firstHeld : DefaultHold(s, view), view);
    ++s.stepsDone;
    if (s.onRope && s.length <= feel.minRopeLength + 0.01f) s.hanging += feel.step;
    if (s.dead) return DeathScore(s, s.stepsDone, view);
  }
  return Terminal(s, view);
}

float SwingPilot::Search(const Sim& start, bool held, size_t level, int stepsLeft, const PilotView& view,
                         int* bestFirst) const {
  Sim cur = start;
  int t = 0;
  float best = -1e30f;
  auto advanceTo = [&](int until) {
    for (; t < until && t < stepsLeft; ++t) {
      Step(cur, held, view);
      ++cur.stepsDone;
      if (cur.onRope && cur.length <= feel.minRopeLength + 0.01f) cur.hanging += feel.step;
      if (cur.dead) return false;
    }
    return true;
  };
  // Keeping the finger as it is to the end comes first, so that ties keep it.
  {
    Sim saved = cur;
    int savedT = t;
    float keep = advanceTo(stepsLeft) ? Terminal(cur, view) : DeathScore(cur, cur.stepsDone, view);
    best = keep;
    if (bestFirst) *bestFirst = -1;
    cur = saved;
    t = savedT;
  }
  for (int d : delays[level]) {
    if (d >= stepsLeft) break;
    if (!advanceTo(d)) break;  // dead before this change: later ones too
    float v = level + 1 < delays.size() ? Search(cur, !held, level + 1, stepsLeft - d, view, nullptr)
                                          : Finish(cur, !held, stepsLeft - d, view);
    if (v > best + 1e-3f) {
      best = v;
      if (bestFirst) *bestFirst = d;
    }
  }
  return best;
}

bool SwingPilot::Decide(const PilotView& in) {
  if (!_tablesBuilt) {
    _retraction.Build(feel.retractionRamp);
    _wind.Build(feel.windResistanceForSpeed);
    _tablesBuilt = true;
  }
  // A copy with its shapes in order along x (its vectors keep their room).
  _sorted = in;
  auto byX = [](const PilotBox& a, const PilotBox& b) { return a.min.x < b.min.x; };
  std::sort(_sorted.ground.begin(), _sorted.ground.end(), byX);
  std::sort(_sorted.hazards.begin(), _sorted.hazards.end(), byX);
  const PilotView& view = _sorted;
  const bool heldNow = view.onRope || view.ropeOut || view.held;
  Sim s;
  s.p = view.position;
  s.v = view.velocity;
  s.onRope = view.onRope;
  s.hook = view.hook;
  s.length = view.onRope ? view.ropeLength : 0;
  s.attachedFor = view.secondsOnRope;
  s.firing = view.ropeOut && !view.onRope;
  int bestDelay = -1;
  _lastScore = Search(s, heldNow, 0, static_cast<int>(horizon / feel.step), view, &bestDelay);
  _lastDelay = bestDelay;
  // A change planned within a frame or so is made now: waiting for it
  // would only put it off again.
  return bestDelay >= 0 && bestDelay <= switchWithin ? !heldNow : heldNow;
}

}  // namespace qm
