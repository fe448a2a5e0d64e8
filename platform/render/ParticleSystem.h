#pragma once
// A particle emitter: bursts and a steady rate of particles that fly out
// from the object along a direction with some spread, fall with gravity, and
// fade through a colour ramp over their life. It simulates in its own Update
// (game time) so that what happens never depends on drawing; it draws as
// camera-facing shapes. Its random draws come from its own generator, never
// from the game's shared random source.

#include <cstdint>
#include <vector>

#include "platform/core/Curve.h"
#include "platform/render/Gradient.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/Renderer.h"

namespace qm {

class ParticleSystem : public Renderer {
 public:
  enum class SimulationSpace { Local, World };
  enum class StopBehavior { StopEmitting, StopEmittingAndClear };
  struct Burst {
    float time = 0;  // seconds after Play
    int count = 10;
  };
  struct MinMax {
    float min = 0, max = 0;
  };

  // Main.
  float duration = 1.0f;  // one emission cycle, seconds
  bool looping = false;
  bool playOnAwake = false;
  MinMax startLifetime{1.0f, 1.0f};
  MinMax startSpeed{3.0f, 5.0f};
  MinMax startSize{0.2f, 0.2f};
  MinMax startRotation{0.0f, 0.0f};  // degrees
  Color startColor = Color::white();
  float gravityModifier = 0.0f;  // times 9.81 world units per second squared, downwards
  float drag = 0.0f;             // fraction of speed lost per second
  int maxParticles = 500;
  SimulationSpace simulationSpace = SimulationSpace::World;

  // Emission.
  float rateOverTime = 0.0f;  // particles per second while emitting
  std::vector<Burst> bursts;

  // Shape: particles leave along `direction` (local space) within `spreadAngle`
  // degrees of it (0: a line, 180: every direction), from a sphere of `radius`.
  Vector3 direction{0, 1, 0};
  float spreadAngle = 25.0f;
  float radius = 0.0f;
  // Only in the xy plane (a side view): spread turns about z alone.
  bool flat = true;

  // Over the particle's life (normalised age 0..1).
  Gradient colorOverLifetime;  // multiplies startColor; empty: constant
  Curve sizeOverLifetime;      // multiplies startSize; empty: constant
  float rotationSpeed = 0.0f;  // degrees per second

  RenderQueue::Shape shape = RenderQueue::Shape::Diamond;

  // withChildren: also every particle system below this object.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  // Emits n particles now, whether playing or not.
  void Emit(int n);
  // Re-seeds this emitter's own generator.
  void SetRandomSeed(uint32_t seed);

  bool isPlaying() const { return _playing; }
  bool isEmitting() const { return _emitting; }
  bool isStopped() const { return !_playing; }
  int particleCount() const { return static_cast<int>(_particles.size()); }
  float time() const { return _time; }

  // Advances the simulation by dt seconds (Update calls it with the frame time).
  void Simulate(float dt);

  Bounds bounds() const override;
  Bounds localBounds() const override;
  void Draw(RenderQueue& queue) const override;

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0, lifetime = 1, size = 1, rotation = 0;
  };
  void Spawn(int n);
  float Rand01();
  Vector3 RandomDirection();

  std::vector<Particle> _particles;
  float _time = 0;
  float _emitAccumulator = 0;
  size_t _nextBurst = 0;
  bool _playing = false, _emitting = false;
  uint32_t _rng[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x8AED2A6Bu};
};

}  // namespace qm
