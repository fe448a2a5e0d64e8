#include <cstring>

#include "RenderTestSupport.h"
#include "platform/core/Random.h"
#include "platform/render/ParticleSystem.h"

namespace qm::test {

using Particles = RenderFixture;

TEST_F(Particles, BurstRateLifetimeAndStop) {
  SceneObject& o = scene->CreateObject("Fx");
  auto& fx = o.AddComponent<ParticleSystem>();
  fx.bursts = {{0, 12}, {0.5f, 3}};
  fx.rateOverTime = 10;
  fx.duration = 1;
  fx.startLifetime = {2, 2};
  EXPECT_FALSE(fx.isPlaying());

  fx.Play();
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_EQ(fx.particleCount(), 12);                // the burst at zero goes out at once
  for (int i = 0; i < 51; ++i) fx.Simulate(0.01f);  // 0.51 s: the second burst and 5 at the rate
  EXPECT_EQ(fx.particleCount(), 12 + 3 + 5);
  for (int i = 0; i < 50; ++i) fx.Simulate(0.01f);  // past 1 s the cycle is over
  EXPECT_FALSE(fx.isEmitting());
  EXPECT_TRUE(fx.isPlaying());  // still showing what it emitted
  EXPECT_NEAR(fx.particleCount(), 25, 1);
  for (int i = 0; i < 120; ++i) fx.Simulate(0.02f);  // the last ones, from 1 s, have lived their 2 s
  EXPECT_EQ(fx.particleCount(), 0);
  EXPECT_FALSE(fx.isPlaying());

  // Playing again after the cycle starts a new one.
  fx.Play();
  EXPECT_EQ(fx.particleCount(), 12);
  fx.Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  EXPECT_EQ(fx.particleCount(), 0);
  EXPECT_FALSE(fx.isPlaying());
}

TEST_F(Particles, FlyAlongTheirDirectionAndFall) {
  SceneObject& o = scene->CreateObject("Fx");
  o.transform().SetPosition({5, 0, 0});
  auto& fx = o.AddComponent<ParticleSystem>();
  fx.direction = {1, 0, 0};
  fx.spreadAngle = 0;
  fx.startSpeed = {2, 2};
  fx.gravityModifier = 1;
  fx.startLifetime = {5, 5};
  fx.Emit(1);
  fx.Simulate(1.0f);
  Bounds b = fx.bounds();
  EXPECT_NEAR(b.center.x, 7, 1e-4f);
  EXPECT_NEAR(b.center.y, -9.81f, 1e-3f);
}

TEST_F(Particles, DrawFromTheirOwnRandomSequence) {
  // Effects must not shift the game's draws.
  scene->random().InitState(42);
  auto before = scene->random().GetState();
  SceneObject& o = scene->CreateObject("Fx");
  auto& fx = o.AddComponent<ParticleSystem>();
  fx.startSpeed = {1, 5};
  fx.bursts = {{0, 50}};
  fx.Play();
  fx.Simulate(0.1f);
  auto after = scene->random().GetState();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(Particles, AreDrawnWhereTheyAreWithTheirColour) {
  MakeCamera({0, 0, 0, 1});
  SceneObject& o = scene->CreateObject("Fx");
  o.transform().SetPosition({0, 0, 5});
  auto& fx = o.AddComponent<ParticleSystem>();
  fx.startSpeed = {0, 0};
  fx.startSize = {1, 1};
  fx.shape = RenderQueue::Shape::Square;
  fx.startLifetime = {1, 1};
  fx.colorOverLifetime = Gradient::Linear({1, 1, 0, 1}, {1, 0, 0, 1});
  fx.Emit(1);
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), {1, 1, 0, 1}));
  fx.Simulate(0.5f);
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), {1, 0.5f, 0, 1}));
}

}  // namespace qm::test
