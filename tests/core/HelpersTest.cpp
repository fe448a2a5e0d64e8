// The shared helpers: smooth-damp, the random source, curves, engine time
// and transforms.

#include <cmath>
#include <limits>
#include <set>

#include "CoreTestSupport.h"
#include "platform/core/Curve.h"
#include "platform/core/Random.h"
#include "platform/core/SmoothDamp.h"

namespace qm::test {
namespace {

// ---- smooth-damp ----
// Expected values worked out by hand from the formula in double precision:
// T' = max(1e-4, T); w = 2/T'; x = w dt; k = 1/(1 + x + 0.48x^2 + 0.235x^3);
// d = c - g; t = (v + w d) dt; v' = (v - w t) k; r = g + (d + t) k; snap when
// the result passes the target.
struct FloatCase {
  const char* what;
  // Inputs in the formula's letters: c is the current value, g the target, v the velocity going
  // in, T the smoothing time, dt the step.
  float c, g, v, T, dt;
  // Expected return value, and the velocity the call leaves in its by-reference argument.
  float result, velocity;
};

TEST(SmoothDampTest, FloatMatchesTheFormulaAndSnapsAtTheTarget) {
  // Worked through for "from rest": w = 6.667, x = 0.1333, k = 0.87533, t = -1.3333, so r = 10 -
  // 11.3333k = 0.0796 and v' = 8.8889k = 7.7807. "Second call" starts from exactly that result and
  // velocity, so the two rows form one chain. For "overshoot up" the raw result would be about
  // 10.25, past the target, so the value becomes 10 and the velocity 0.
  const FloatCase cases[] = {
      {"from rest", 0, 10, 0, 0.3f, 0.02f, 0.0795709187f, 7.78072869f},
      {"second call", 0.0795709187f, 10, 7.78072869f, 0.3f, 0.02f, 0.294723097f, 13.6214413f},
      {"close, slow: no snap", 9.9f, 10, 0, 0.3f, 0.02f, 9.90079571f, 0.0778072869f},
      {"moving down", 10, 0, 0, 1.0f, 0.1f, 9.82736594f, -3.27578865f},
      {"zero smoothing time uses 1e-4", 5, 10, 0, 0, 0.02f, 9.99986737f, 2.64599247f},
      {"overshoot up snaps", 9.9f, 10, 20, 0.3f, 0.02f, 10, 0},
      {"overshoot down snaps", 0.1f, 0, -20, 0.3f, 0.02f, 0, 0},
      {"at the target at rest stays", 4, 4, 0, 0.3f, 0.02f, 4, 0},
  };
  for (const auto& k : cases) {
    // SmoothDamp rewrites the velocity it is given, so it gets a copy and the const case keeps its
    // input.
    float v = k.v;
    float r = SmoothDamp(k.c, k.g, v, k.T, k.dt);
    // The tolerance is relative for expected values above 1 and absolute below, so rows that
    // expect 0 still have some room.
    EXPECT_NEAR(r, k.result, 2e-5f * std::max(1.0f, std::fabs(k.result))) << k.what;
    EXPECT_NEAR(v, k.velocity, 2e-5f * std::max(1.0f, std::fabs(k.velocity))) << k.what;
  }
}

TEST(SmoothDampTest, VectorMatchesTheFormulaAndSnapsWhenThePathPassesTheTarget) {
  Vector3 v{};
  // With w = 4 and k = 0.67031, x gives 3 - 4.2k = 0.1847. Both axes share one k, so result and
  // velocity keep the 3:4 direction of the path.
  Vector3 r = SmoothDamp(Vector3{0, 0, 0}, Vector3{3, 4, 0}, v, 0.5f, 0.1f);
  EXPECT_NEAR(r.x, 0.184684685f, 1e-5f);
  EXPECT_NEAR(r.y, 0.246246246f, 1e-5f);
  EXPECT_NEAR(v.x, 3.21750322f, 1e-5f);
  EXPECT_NEAR(v.y, 4.29000429f, 1e-5f);
  EXPECT_EQ(r.z, 0.0f);

  // Only 0.1 short on each axis but moving at 5: the raw x would be about 3.24, beyond the target,
  // so position and velocity must both snap.
  v = {5, 5, 0};
  r = SmoothDamp(Vector3{2.9f, 3.9f, 0}, Vector3{3, 4, 0}, v, 0.5f, 0.1f);
  EXPECT_EQ(r, (Vector3{3, 4, 0}));
  EXPECT_EQ(v, (Vector3{0, 0, 0}));

  // Converges without ever overshooting.
  Vector3 p{-2, 7, 1}, g{1, 1, 1};
  // The velocity carries over from call to call, so a new path has to start from a cleared one.
  v = {};
  float lastDist = Vector3::Distance(p, g);
  for (int i = 0; i < 200; ++i) {
    p = SmoothDamp(p, g, v, 0.25f, 0.02f);
    float d = Vector3::Distance(p, g);
    // The small slack absorbs rounding once the distance is close to zero.
    EXPECT_LE(d, lastDist + 1e-6f);
    lastDist = d;
  }
  // 200 steps of 0.02 are 4 s, sixteen smoothing times.
  EXPECT_LT(lastDist, 1e-3f);
}

// ---- the random source ----

TEST(RandomTest, ReseedingRepeatsTheSequence) {
  Random random;
  // Zero, negative and extreme seeds are included because reseeding has to work over the whole
  // int32 range.
  for (int32_t seed : {0, 1, 42, -7, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    random.InitState(seed);
    std::vector<float> first;
    // Integer and float draws alternate, so the replay must make them in the same order: round i
    // fills entries 2i and 2i + 1. Integers below 1000 are exact as floats, which allows the
    // comparison with EXPECT_EQ.
    for (int i = 0; i < 50; ++i) {
      first.push_back(static_cast<float>(random.Range(0, 1000)));
      first.push_back(random.Range(-1.0f, 1.0f));
    }
    random.InitState(seed);
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(static_cast<float>(random.Range(0, 1000)), first[2 * i]) << seed;
      EXPECT_EQ(random.Range(-1.0f, 1.0f), first[2 * i + 1]) << seed;
    }
  }
  random.InitState(1);
  uint32_t a = random.NextUInt();
  random.InitState(2);
  EXPECT_NE(random.NextUInt(), a) << "different seeds give different sequences";
}

TEST(RandomTest, IntegersFallInLowInclusiveHighExclusive) {
  Random random;
  random.InitState(123);
  struct Span {
    int lo, hi;
  };
  // The upper bound is excluded: {-3, 2} allows the five values -3 to 1, and {10, 11} only 10.
  for (Span s : {Span{0, 2}, Span{-3, 2}, Span{10, 11}, Span{0, 7}}) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int r = random.Range(s.lo, s.hi);
      ASSERT_GE(r, s.lo);
      ASSERT_LT(r, s.hi);
      seen.insert(r);
    }
    // All draws are already known to lie in the range, so a set as large as the range means no
    // value was missed. The fixed seed makes the outcome repeatable.
    EXPECT_EQ(seen.size(), static_cast<size_t>(s.hi - s.lo)) << "every value is reachable";
  }
  // An empty range gives back its lower bound.
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1),
            std::numeric_limits<int>::min());
  // The width here is 2^32 - 1, more than an int can hold, so a plain int subtraction inside Range
  // would overflow.
  int wide = random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST(RandomTest, FloatsFallInTheClosedRange) {
  Random random;
  random.InitState(9);
  // Both start far outside the range on the wrong side, so the first draw replaces them.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 20000; ++i) {
    float r = random.Range(0.1f, 0.3f);
    ASSERT_GE(r, 0.1f);
    ASSERT_LE(r, 0.3f);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  // Staying in range is not enough: the draws must also come within 0.001 of each end.
  EXPECT_LT(lo, 0.101f);
  EXPECT_GT(hi, 0.299f);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
  for (int i = 0; i < 1000; ++i) {
    float v = random.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

// ---- curves ----

TEST(CurveTest, HermiteBetweenKeysAndHeldOutside) {
  // Keys given out of order on purpose.
  Curve c({{3, 5, 1, 1}, {0, 0, 0, 2}, {1, 1, 0, 0}});
  // A time and the value expected there. For t = 2 the keys at 1 and 3 give s = 0.5 and a gap of
  // 2: 0.5 * 1 + 0.5 * 5 - 0.125 * 2 * 1 = 2.75. A key's third number is its incoming slope and
  // the fourth its outgoing one.
  struct At {
    float t, v;
  };
  // Hand-computed with h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s,
  // h01 = -2s^3 + 3s^2, h11 = s^3 - s^2 and slopes scaled by the key gap.
  for (At a : {At{-5, 0}, At{0, 0}, At{0.5f, 0.75f}, At{0.25f, 0.4375f}, At{1, 1}, At{2, 2.75f}, At{3, 5}, At{99, 5}}) {
    EXPECT_NEAR(c.Evaluate(a.t), a.v, 1e-5f) << "t = " << a.t;
  }
  EXPECT_NEAR(Curve::Linear(0, 0, 2, 4).Evaluate(1.5f), 3.0f, 1e-5f);
  EXPECT_EQ(Curve::Constant(7).Evaluate(-1), 7.0f);
  EXPECT_EQ(Curve::Constant(7).Evaluate(100), 7.0f);
  // A curve without keys evaluates to 0.
  EXPECT_EQ(Curve().Evaluate(1), 0.0f);
  // An infinite outgoing slope makes a step: the first value holds right up to the next key, which
  // takes over at its exact time.
  Curve step({{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 2, 0, 0}});
  EXPECT_EQ(step.Evaluate(0.9f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 2.0f);
}

// ---- time ----

class TimeTest : public CoreTest {};

TEST_F(TimeTest, ALongFrameIsCutAndRunsAtMostAThirdOfASecondOfFixedSteps) {
  Scene scene;
  struct Counter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  auto& c = scene.CreateObject("C").AddComponent<Counter>();
  // The frame counts as 1/3 s, which holds 16 whole steps of 0.02 (0.32 s) with 0.0133 s to spare.
  scene.Frame(5.0);  // a stall of five seconds
  EXPECT_EQ(c.steps, 16);
  EXPECT_NEAR(scene.time().time(), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(scene.time().unscaledTime(), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(scene.time().realtimeSinceStartup(), 5.0, 1e-6) << "real time is not cut";
  EXPECT_EQ(scene.time().frameCount(), 1);

  scene.time().SetTimeScale(0.5f);
  c.steps = 0;
  // At half speed ten frames make 0.1 s of game time, five steps. The remainder of the long frame
  // is too short to add a sixth.
  for (int i = 0; i < 10; ++i) scene.Frame(0.02);
  EXPECT_EQ(c.steps, 5);
  EXPECT_FLOAT_EQ(scene.time().deltaTime(), 0.01f);
  EXPECT_FLOAT_EQ(scene.time().unscaledDeltaTime(), 0.02f);

  scene.time().SetTimeScale(0);
  c.steps = 0;
  scene.Frame(0.1);
  EXPECT_EQ(c.steps, 0) << "paused game time runs no fixed steps";
}

// ---- transforms ----

TEST_F(TimeTest, TransformsComposeAndReparentKeepingTheWorldPlacement) {
  Scene scene;
  SceneObject& a = scene.CreateObject("A");
  SceneObject& b = scene.CreateObject("B", &a.transform());
  a.transform().SetLocalPosition({10, 0, 0});
  a.transform().SetLocalEulerAngles({0, 0, 90});
  a.transform().SetLocalScale({2, 2, 2});
  b.transform().SetLocalPosition({1, 0, 0});
  // Scale comes first, then rotation, then position: (1, 0, 0) doubles to (2, 0, 0), turns to (0,
  // 2, 0) and moves to (10, 2, 0).
  Vector3 p = b.transform().position();
  EXPECT_NEAR(p.x, 10, 1e-5f);
  EXPECT_NEAR(p.y, 2, 1e-5f);
  EXPECT_NEAR(b.transform().eulerAngles().z, 90, 1e-3f);

  uint64_t stamp = b.transform().changeStamp();
  a.transform().SetLocalPosition({0, 0, 0});
  EXPECT_NE(b.transform().changeStamp(), stamp) << "a parent's move restamps its children";
  EXPECT_NEAR(b.transform().position().y, 2, 1e-5f);

  // The flag keeps the world placement. Without a parent local equals world, so the scale of 2
  // that came from A now shows up in B itself.
  b.transform().SetParent(nullptr, true);
  EXPECT_NEAR(b.transform().position().y, 2, 1e-5f);
  EXPECT_NEAR(b.transform().localScale().x, 2, 1e-5f);
  EXPECT_NEAR(b.transform().eulerAngles().z, 90, 1e-3f);
  // Going back under A divides its scale and rotation out again, which restores the local values
  // set at the start.
  b.transform().SetParent(&a.transform(), true);
  EXPECT_NEAR(b.transform().localPosition().x, 1, 1e-5f);
  EXPECT_NEAR(b.transform().localScale().x, 1, 1e-5f);

  a.transform().SetParent(&b.transform());  // would make a cycle: refused
  EXPECT_EQ(a.transform().parent(), nullptr);
}

// The log's recent lines: the newest 512 in the order written, through many
// turns of the ring, a long line whole, and a clear that starts afresh.
TEST_F(CoreTest, TheLogKeepsItsNewestLinesInOrder) {
  for (int i = 0; i < 1300; ++i) EngineLog::Info("line " + std::to_string(i));
  std::vector<std::string> kept = EngineLog::Recent();
  ASSERT_EQ(kept.size(), 512u);
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], "line " + std::to_string(788 + i));
  EXPECT_EQ(EngineLog::CountRecent("line 1000"), 1);
  EXPECT_EQ(EngineLog::CountRecent("line 787"), 0);
  const std::string wide(300, 'w');
  // One more line pushes out exactly one, 788, so the front moves to 789.
  EngineLog::Info(wide);
  EXPECT_EQ(EngineLog::Recent().back(), wide);
  EXPECT_EQ(EngineLog::Recent().front(), "line 789");

  EngineLog::ClearRecent();
  EXPECT_TRUE(EngineLog::Recent().empty());
  // A repeated text is kept as a line of its own and counted each time.
  for (const char* l : {"a", "b", "a"}) EngineLog::Info(l);
  EXPECT_EQ(EngineLog::Recent(), (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(EngineLog::CountRecent("a"), 2);
}

}  // namespace
}  // namespace qm::test
