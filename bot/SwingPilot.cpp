#include "bot/SwingPilot.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace qm {

namespace {
constexpr float kDeath = -10000.0f;
// Steps imagined on this thread (added up by the decision that asked).
thread_local int64_t tl_steps = 0;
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

void SwingPilot::Columns::Build(const std::vector<PilotBox>& boxes, float from, float to, float reach) {
  x0 = from;
  const int n = std::max(1, static_cast<int>(std::ceil((to - from) / kWidth)));
  start.assign(static_cast<size_t>(n) + 1, 0);
  auto span = [&](const PilotBox& b, int& lo, int& hi) {
    lo = std::max(0, static_cast<int>(std::floor((b.min.x - reach - x0) / kWidth)));
    hi = std::min(n - 1, static_cast<int>(std::floor((b.max.x + reach - x0) / kWidth)));
  };
  // Counted first, then placed: one flat list, no vector per column.
  const size_t count = std::min<size_t>(boxes.size(), UINT16_MAX);
  for (size_t i = 0; i < count; ++i) {
    int lo, hi;
    span(boxes[i], lo, hi);
    for (int c = lo; c <= hi; ++c) ++start[static_cast<size_t>(c) + 1];
  }
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  items.resize(start.back());
  std::vector<uint32_t>& fill = _fill;
  fill.assign(start.begin(), start.end() - 1);
  for (size_t i = 0; i < count; ++i) {
    int lo, hi;
    span(boxes[i], lo, hi);
    for (int c = lo; c <= hi; ++c) items[fill[static_cast<size_t>(c)]++] = static_cast<uint16_t>(i);
  }
}

template <class F>
void SwingPilot::Columns::ForEachNear(float x, F&& f) const {
  const float at = (x - x0) / kWidth;
  if (!(at >= 0) || at >= static_cast<float>(start.size() - 1)) return;
  const size_t c = static_cast<size_t>(at);
  for (uint32_t k = start[c]; k < start[c + 1]; ++k) f(items[k]);
}

bool SwingPilot::GroundAbove(Vector2 from, Vector2& hit) const {
  bool found = false;
  float best = 0;
  _groundColumns.ForEachNear(from.x, [&](uint16_t i) {
    const PilotBox& b = _ground[i];
    if (from.x < b.min.x || from.x > b.max.x || b.max.y < from.y) return;
    float y = std::max(b.min.y, from.y);
    if (!found || y < best) {
      best = y;
      found = true;
    }
  });
  if (found) hit = {from.x, best};
  return found;
}

SwingPilot::Sim SwingPilot::FromView(const PilotView& view) {
  Sim s;
  s.p = view.position;
  s.v = view.velocity;
  s.up = view.up;
  s.spin = view.spin;
  s.onRope = view.onRope;
  s.hook = view.hook;
  s.length = view.onRope ? view.ropeLength : 0;
  s.attachedFor = view.secondsOnRope;
  s.firing = view.ropeOut && !view.onRope;
  return s;
}

Vector2 SwingPilot::Local(const Sim& s, Vector2 v) { return Vector2{s.up.y, -s.up.x} * v.x + s.up * v.y; }

Vector2 SwingPilot::RopeOrigin(const Sim& s, const PilotView& view) { return s.p + Local(s, view.ropeOriginOffset); }

// A circle of the body inside a box: the way out along the box's shallowest
// side, with the motion into that side stopped.
static Vector2 PushOut(Vector2 c, float r, const PilotBox& b, Vector2& v) {
  const float left = c.x + r - b.min.x, rightSide = b.max.x - (c.x - r);
  const float below = c.y + r - b.min.y, above = b.max.y - (c.y - r);
  const float m = std::min({left, rightSide, below, above});
  if (m == below) {
    v.y = std::min(v.y, 0.0f);
    return {0, -below};
  }
  if (m == above) {
    v.y = std::max(v.y, 0.0f);
    return {0, above};
  }
  if (m == left) {
    v.x = std::min(v.x, 0.0f);
    return {-left, 0};
  }
  v.x = std::max(v.x, 0.0f);
  return {rightSide, 0};
}

void SwingPilot::Step(Sim& s, bool held, const PilotView& view) const {
  ++tl_steps;
  StepRope(s, held, view);
  StepMotion(s, view);
  StepContacts(s, view);
}

void SwingPilot::StepRope(Sim& s, bool held, const PilotView& view) const {
  const float dt = feel.step;
  // A release in the first moments on the rope is carried out once the
  // swing owed to a tap is over.
  if (!held && s.onRope && s.attachedFor < feel.minSwingSeconds - 1e-5f && s.p.x < feel.minSwingUntilX) held = true;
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
    if (GroundAbove(RopeOrigin(s, view) + Vector2{feel.ropeXDist, 0}, hit)) {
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
      // Measured from the pack, held at the anchor, as the game does.
      float d = Vector2::Distance(RopeOrigin(s, view), s.hook);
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
}

void SwingPilot::StepMotion(Sim& s, const PilotView& view) const {
  const float dt = feel.step;
  // A rigid body: the centre of mass falls, the body turns, and the rope
  // holds the anchor point at its length (an impulse at the anchor, as the
  // physics solves it, then the anchor put back on its circle).
  Vector2 a{0, feel.gravity};
  if (!s.onRope) a.x -= Wind(s.v.x) / feel.mass;
  s.v += a * dt;
  if (s.onRope) {
    const Vector2 r = Local(s, view.anchor);
    const Vector2 d = s.p + r - s.hook;
    const float len = d.magnitude();
    if (len > 1e-4f) {
      const Vector2 n = d / len, t{-n.y, n.x};
      // The body does not turn under the pull (its turn is the figure's):
      // the anchor's speed along the rope goes.
      s.v -= n * Vector2::Dot(s.v, n);
      // On the rope the figure hangs along it.
      s.up = n * -1.0f;
      s.spin = 0;
      if (s.attachedFor <= dt * 1.5f)
        s.v += n * feel.biteRadialDv + t * feel.biteTangentDv;
      else
        s.v += n * feel.ropeRadialDv + t * feel.ropeTangentDv;
    }
  }
  s.p += s.v * dt;
  if (!s.onRope && s.spin != 0) {
    // A small turn a step; kept unit length.
    Vector2 turned = s.up + Vector2{-s.up.y, s.up.x} * (s.spin * dt);
    s.up = turned / turned.magnitude();
    s.spin /= 1.0f + dt * feel.angularDrag;
  }
  if (s.onRope) {
    const Vector2 d = s.p + Local(s, view.anchor) - s.hook;
    const float len = d.magnitude();
    if (len > 1e-4f) s.p -= d / len * (len - s.length);
  }
}

void SwingPilot::StepContacts(Sim& s, const PilotView& view) const {
  // The body as circles along its axis, from one end's centre to the other's.
  constexpr int kSamples = 4;
  const Vector2 centre = s.p + Local(s, view.shapeOffset);
  Vector2 samples[kSamples];
  for (int k = 0; k < kSamples; ++k)
    samples[k] = centre + s.up * (view.halfSpan * (2.0f * static_cast<float>(k) / (kSamples - 1) - 1.0f));
  const float r = view.radius;
  // The body's bounds first: most shapes near it are not touched at all.
  Vector2 lo = samples[0], hi = samples[0];
  for (const Vector2& c : samples) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  auto near = [&](const PilotBox& b, float reach) {
    return b.min.x < hi.x + reach && b.max.x > lo.x - reach && b.min.y < hi.y + reach && b.max.y > lo.y - reach;
  };
  _groundColumns.ForEachNear(s.p.x, [&](uint16_t i) {
    const PilotBox& b = _ground[i];
    if (!near(b, r)) return;
    for (Vector2& c : samples) {
      if (!CircleHitsBox(c, r, b)) continue;
      s.bumped = true;
      const Vector2 push = PushOut(c, r, b, s.v);
      s.p += push;
      for (Vector2& other : samples) other += push;
    }
  });
  s.lowest = std::min(s.lowest, s.p.y);
  const float rh = r + hazardMargin;
  _hazardColumns.ForEachNear(s.p.x, [&](uint16_t i) {
    if (!near(_hazards[i], rh)) return;
    for (const Vector2& c : samples)
      if (CircleHitsBox(c, rh, _hazards[i])) s.dead = true;
  });
  if (!s.onRope && s.p.y < view.waterY) s.dead = true;
}

bool SwingPilot::DefaultHold(const Sim& s, const PilotView& view) const {
  if (s.onRope) {
    Vector2 d = s.p - s.hook;
    // Forward of straight below by the release angle or more (the angle
    // atan2(d.x, -d.y), compared without the trigonometry).
    static const float kCos = std::cos(kReleaseAngleDeg * Mathf::Deg2Rad),
                       kSin = std::sin(kReleaseAngleDeg * Mathf::Deg2Rad);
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
  float score =
      s.p.x - view.position.x + 0.6f * std::max(s.v.x, 0.0f) - cruiseWeight * std::fabs(s.p.y - _targetHeight);
  if (s.bumped) score -= 3.0f;
  if (s.lowest < floorHeight) score -= (floorHeight - s.lowest) * floorWeight;
  // Hanging at the top of a short rope gets nowhere.
  score -= s.hanging * 4.0f;
  // Ending low, or off the rope with nothing to bite ahead, is trouble later.
  if (s.p.y < view.waterY + 3.0f) score -= (view.waterY + 3.0f - s.p.y) * 6.0f;
  Vector2 hit;
  if (!s.onRope && !GroundAbove(RopeOrigin(s, view) + Vector2{feel.ropeXDist, 0}, hit)) score -= 25.0f;
  return score;
}

inline bool SwingPilot::Tick(Sim& s, bool held, const PilotView& view) const {
  Step(s, held, view);
  ++s.stepsDone;
  if (s.onRope && s.length <= feel.minRopeLength + 0.01f) s.hanging += feel.step;
  return !s.dead;
}

float SwingPilot::Keep(Sim s, bool held, int stepsLeft, const PilotView& view) const {
  for (int k = 0; k < stepsLeft; ++k)
    if (!Tick(s, held, view)) return DeathScore(s, s.stepsDone, view);
  return Terminal(s, view);
}

float SwingPilot::Finish(Sim s, bool firstHeld, int stepsLeft, const PilotView& view) const {
  // The change just made lasts a few steps before the rule of thumb takes over.
  for (int i = 0; i < stepsLeft; ++i)
    if (!Tick(s, i < 3 ? firstHeld : DefaultHold(s, view), view)) return DeathScore(s, s.stepsDone, view);
  return Terminal(s, view);
}

float SwingPilot::AfterChange(const Sim& s, bool held, size_t level, int stepsLeft, const PilotView& view) const {
  return level < delays.size() ? Search(s, held, level, stepsLeft, view, nullptr) : Finish(s, held, stepsLeft, view);
}

template <class F>
void SwingPilot::ForEachChange(const Sim& from, bool held, size_t level, int stepsLeft, const PilotView& view,
                               F&& change) const {
  Sim cur = from;
  int t = 0;
  for (int d : delays[level]) {
    if (d >= stepsLeft) return;
    for (; t < d; ++t)
      if (!Tick(cur, held, view)) return;  // dead before this change: later ones too
    change(cur, d);
  }
}

float SwingPilot::Search(const Sim& start, bool held, size_t level, int stepsLeft, const PilotView& view,
                         int* bestFirst) const {
  // Keeping the finger as it is to the end comes first, so that ties keep it.
  float best = Keep(start, held, stepsLeft, view);
  if (bestFirst) *bestFirst = -1;
  ForEachChange(start, held, level, stepsLeft, view, [&](const Sim& at, int d) {
    const float v = AfterChange(at, !held, level + 1, stepsLeft - d, view);
    if (v > best + 1e-3f) {
      best = v;
      if (bestFirst) *bestFirst = d;
    }
  });
  return best;
}

// A few threads that take a decision's jobs; the asking thread takes jobs
// too, and waits until all are done. Between decisions the workers sleep on
// a condition variable: nothing spins, so an idle pool costs no CPU and a
// busy machine's other threads (the game's) are not crowded out.
struct SwingPilot::Pool {
  explicit Pool(int n) {
    for (int i = 0; i < n; ++i) workers.emplace_back([this] { Work(); });
  }
  ~Pool() {
    {
      std::lock_guard lock(m);
      stop = true;
    }
    wake.notify_all();
    for (std::thread& t : workers) t.join();
  }
  void Run(std::vector<std::function<void()>>& jobs) {
    {
      std::lock_guard lock(m);
      queue = &jobs;
      next = 0;
      left = jobs.size();
      ++posted;
    }
    wake.notify_all();
    while (TakeOne()) {
    }
    std::unique_lock lock(m);
    done.wait(lock, [this] { return left == 0; });
    queue = nullptr;
  }

 private:
  bool TakeOne() {
    std::function<void()>* job = nullptr;
    {
      std::lock_guard lock(m);
      if (!queue || next >= queue->size()) return false;
      job = &(*queue)[next++];
    }
    (*job)();
    std::lock_guard lock(m);
    if (--left == 0) done.notify_all();
    return true;
  }
  void Work() {
    unsigned seen = 0;
    for (;;) {
      {
        std::unique_lock lock(m);
        wake.wait(lock, [&] { return stop || posted != seen; });
        if (stop) return;
        seen = posted;
      }
      // Pieces all taken by the time this worker looks: it goes back to sleep.
      while (TakeOne()) {
      }
    }
  }
  std::mutex m;
  std::condition_variable wake, done;
  std::vector<std::thread> workers;
  std::vector<std::function<void()>>* queue = nullptr;
  size_t next = 0;
  size_t left = 0;
  bool stop = false;
  unsigned posted = 0;
};

SwingPilot::SwingPilot() = default;
SwingPilot::~SwingPilot() = default;

float SwingPilot::SearchShared(const Sim& start, bool held, int stepsLeft, const PilotView& view, int* bestFirst) {
  // The same choices and the same order of comparison as Search, opened two
  // levels deep so that the threads get pieces of like size: at each level
  // keeping the finger comes first, then a change after each delay in turn
  // (none after a death on the way).
  struct Piece {
    Sim state;
    bool held = false;
    size_t level = 0;  // the level of the choices after this piece's change
    int stepsLeft = 0;
    bool keep = false;  // keeps the finger to the end
    float value = 0;
    int64_t steps = 0;
  };
  struct Node {
    int delay = -1;              // the first change; -1: none
    std::vector<size_t> pieces;  // keeping first, then the changes in order
  };
  const int64_t before = tl_steps;
  std::vector<Piece> pieces;
  std::vector<Node> nodes;
  nodes.push_back({-1, {pieces.size()}});
  pieces.push_back({start, held, 0, stepsLeft, true});
  ForEachChange(start, held, 0, stepsLeft, view, [&](const Sim& at, int d) {
    Node node{d, {}};
    const int left = stepsLeft - d;
    if (delays.size() > 1) {
      node.pieces.push_back(pieces.size());
      pieces.push_back({at, !held, 1, left, true});
      ForEachChange(at, !held, 1, left, view, [&](const Sim& at2, int d2) {
        node.pieces.push_back(pieces.size());
        pieces.push_back({at2, held, 2, left - d2, false});
      });
    } else {
      node.pieces.push_back(pieces.size());
      pieces.push_back({at, !held, 1, left, false});
    }
    nodes.push_back(std::move(node));
  });
  _stepsImagined += tl_steps - before;  // the shared starts of the pieces

  std::vector<std::function<void()>> jobs;
  jobs.reserve(pieces.size());
  for (Piece& p : pieces)
    jobs.push_back([this, &p, &view] {
      const int64_t mine = tl_steps;
      p.value =
          p.keep ? Keep(p.state, p.held, p.stepsLeft, view) : AfterChange(p.state, p.held, p.level, p.stepsLeft, view);
      p.steps = tl_steps - mine;
    });
  _pool->Run(jobs);
  for (const Piece& p : pieces) _stepsImagined += p.steps;

  // Folded back in Search's order: a later choice wins only if clearly better.
  auto fold = [&](const Node& n) {
    float best = pieces[n.pieces[0]].value;
    for (size_t k = 1; k < n.pieces.size(); ++k)
      if (pieces[n.pieces[k]].value > best + 1e-3f) best = pieces[n.pieces[k]].value;
    return best;
  };
  float best = fold(nodes[0]);
  *bestFirst = -1;
  for (size_t k = 1; k < nodes.size(); ++k) {
    const float v = fold(nodes[k]);
    if (v > best + 1e-3f) {
      best = v;
      *bestFirst = nodes[k].delay;
    }
  }
  return best;
}

void SwingPilot::Reserve(size_t shapes) {
  _ground.reserve(shapes);
  _hazards.reserve(shapes);
  for (Columns* c : {&_groundColumns, &_hazardColumns}) {
    c->start.reserve(128);
    c->items.reserve(shapes * 64);
  }
}

float SwingPilot::TargetHeight(const PilotView& view) const {
  const float bottom = view.waterY + 1.0f, top = roofY;
  float spans[2 * 64];
  for (float x = view.position.x + 2.0f; x < view.position.x + 40.0f; x += 0.5f) {
    // What stands across this x between the water and the roof.
    int n = 0;
    auto take = [&](const PilotBox& b) {
      if (x < b.min.x || x > b.max.x || b.max.y < bottom || b.min.y >= top - 0.3f || n >= 64) return;
      spans[2 * n] = std::max(b.min.y, bottom);
      spans[2 * n + 1] = std::min(b.max.y, top);
      ++n;
    };
    _groundColumns.ForEachNear(x, [&](uint16_t i) { take(_ground[i]); });
    _hazardColumns.ForEachNear(x, [&](uint16_t i) { take(_hazards[i]); });
    if (n == 0) continue;
    // The widest free stretch between them.
    float bestGap = 0, best = cruiseHeight;
    for (int k = -1; k < n; ++k) {
      const float lo = k < 0 ? bottom : spans[2 * k + 1];
      float hi = top;
      for (int j = 0; j < n; ++j)
        if (spans[2 * j] >= lo && spans[2 * j] < hi) hi = spans[2 * j];
      bool inside = false;
      for (int j = 0; j < n; ++j)
        if (spans[2 * j] < lo && spans[2 * j + 1] > lo) inside = true;
      if (!inside && hi - lo > bestGap) {
        bestGap = hi - lo;
        best = (lo + hi) * 0.5f;
      }
    }
    return best;
  }
  return cruiseHeight;
}

bool SwingPilot::Decide(const PilotView& view) {
  if (!_tablesBuilt) {
    _retraction.Build(feel.retractionRamp);
    _wind.Build(feel.windResistanceForSpeed);
    _tablesBuilt = true;
  }
  // The shapes in columns over the stretch a roll-out can reach.
  _ground = view.ground;
  _hazards = view.hazards;
  const float reach = view.shapeOffset.magnitude() + view.halfSpan + view.radius + hazardMargin;
  const float from = view.position.x - 20.0f, to = view.position.x + 60.0f;
  _groundColumns.Build(_ground, from, to, reach);
  _hazardColumns.Build(_hazards, from, to, reach);
  ++_decisions;
  _targetHeight = TargetHeight(view);
  const bool heldNow = view.onRope || view.ropeOut || view.held;
  Sim s = FromView(view);
  int bestDelay = -1;
  const int steps = static_cast<int>(horizon / feel.step);
  if (threads > 1) {
    if (!_pool) _pool = std::make_unique<Pool>(threads - 1);
    _lastScore = SearchShared(s, heldNow, steps, view, &bestDelay);
  } else {
    const int64_t before = tl_steps;
    _lastScore = Search(s, heldNow, 0, steps, view, &bestDelay);
    _stepsImagined += tl_steps - before;
  }
  _lastDelay = bestDelay;
  // A change planned within a frame or so is made now: waiting for it
  // would only put it off again.
  return bestDelay >= 0 && bestDelay <= switchWithin ? !heldNow : heldNow;
}

}  // namespace qm
