// The autoplay bot's planner: the body as the box it is, and the same
// answers whether a decision is shared among threads or not.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bot/SwingPilot.h"

namespace qm {
namespace {

PilotView Course() {
  PilotView v;
  v.radius = 0.35f;
  v.halfSpan = 0.7f;
  v.shapeOffset = {0, 0};
  v.anchor = {0, 0.4f};
  v.ropeOriginOffset = {0, 0.3f};
  v.ground = {{{-20, 8}, {80, 14}}};                                // the roof
  v.hazards = {{{14, -10}, {16, 0.5f}}, {{30, 4.5f}, {32, 8.5f}}};  // a pillar, a stalactite
  v.waterY = -7.5f;
  return v;
}

TEST(SwingPilot, TheBodyIsItsBoxNotAPoint) {
  SwingPilot pilot;
  pilot.hazardMargin = 0;
  PilotView v = Course();
  // A bar 0.95 above the body's centre: clear of a point there, inside the
  // upright box (its ends reach 0.7 + 0.35 from the centre).
  v.hazards = {{{-1, 0.95f}, {1, 1.3f}}};
  v.position = {0, 0};
  pilot.Decide(v);  // takes in the shapes
  SwingPilot::Sim s = SwingPilot::FromView(v);
  pilot.Step(s, false, v);
  EXPECT_TRUE(s.dead) << "upright, the box's top is in the bar";
  v.up = {1, 0};  // lying along x, the box is 0.35 high
  pilot.Decide(v);
  s = SwingPilot::FromView(v);
  pilot.Step(s, false, v);
  EXPECT_FALSE(s.dead) << "on its side it passes under";
}

TEST(SwingPilot, ADecisionSharedAmongThreadsIsTheSame) {
  struct Case {
    Vector2 p, v;
    bool onRope;
    Vector2 hook;
    float length;
  };
  const Case cases[] = {
      {{0, 2}, {8, 1}, false, {}, 0},          {{5, 0}, {10, -4}, true, {9, 8}, 7.5f},
      {{12, 3}, {12, 2}, false, {}, 0},        {{25, 1}, {9, 5}, true, {28, 8}, 6.0f},
      {{28, 5}, {6, -1}, true, {30, 8}, 2.5f}, {{40, -3}, {7, -9}, false, {}, 0},
  };
  SwingPilot one, many;
  many.threads = 4;
  for (const Case& c : cases) {
    PilotView v = Course();
    v.position = c.p;
    v.velocity = c.v;
    v.onRope = c.onRope;
    v.hook = c.hook;
    v.ropeLength = c.length;
    v.up = c.onRope ? (c.hook - c.p).normalized() : Vector2{0, 1};
    const bool a = one.Decide(v), b = many.Decide(v);
    EXPECT_EQ(a, b) << "at " << c.p.x;
    EXPECT_EQ(one.lastDelay(), many.lastDelay()) << "at " << c.p.x;
    EXPECT_FLOAT_EQ(one.lastScore(), many.lastScore()) << "at " << c.p.x;
  }
  EXPECT_EQ(one.stepsImagined(), many.stepsImagined()) << "the same roll-outs";

  // Decisions in quick succession, and after pauses long enough for the
  // helpers to go to sleep: the same answers either way.
  PilotView v = Course();
  v.position = {3, 2};
  for (int i = 0; i < 40; ++i) {
    if (i % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    v.velocity = {6.0f + 0.2f * static_cast<float>(i), 1.0f - 0.1f * static_cast<float>(i)};
    EXPECT_EQ(one.Decide(v), many.Decide(v)) << "decision " << i;
    EXPECT_EQ(one.lastDelay(), many.lastDelay()) << "decision " << i;
  }
}

}  // namespace
}  // namespace qm
