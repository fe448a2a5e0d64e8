/*
 * Spawns, moves and draws the particles of one emitter. Update passes the frame time to Simulate,
 * which first ages and moves the live particles, then sends bursts and the steady rate through
 * Spawn. Positions are stored in world or local space as simulationSpace says, and bounds and Draw
 * must read them the same way. Random numbers come from the emitter's own state, so the order and
 * number of draws decide what a given seed produces.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace qm {

namespace {
uint32_t g_seedCounter = 0x51ED27u;
}

void ParticleSystem::SetRandomSeed(uint32_t seed) {
  // splitmix32 spreads a small seed over the whole state.
  for (uint32_t& s : _rng) {
    seed += 0x9E3779B9u;
    uint32_t z = seed;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    // An xorshift state of all zeros would stay zero forever; the set low bit rules that out.
    s = (z ^ (z >> 16)) | 1u;
  }
}

float ParticleSystem::Rand01() {
  // xorshift128
  uint32_t t = _rng[3];
  uint32_t s = _rng[0];
  _rng[3] = _rng[2];
  _rng[2] = _rng[1];
  _rng[1] = s;
  t ^= t << 11;
  t ^= t >> 8;
  _rng[0] = t ^ s ^ (s >> 19);
  // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
  return static_cast<float>(_rng[0] >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Awake() {
  // Each emitter gets its own sequence, the same in every run.
  SetRandomSeed(g_seedCounter++);
  // Seeding has to come first, because Play may spawn at once.
  if (playOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
  if (withChildren) {
    std::vector<ParticleSystem*> all;
    gameObject().GetComponentsInChildren(all, false);
    for (ParticleSystem* p : all) p->Play(false);
    return;
  }
  _playing = true;
  // Playing again while still emitting does not restart the cycle.
  if (_emitting) return;
  _emitting = true;
  _time = 0;
  _nextBurst = 0;
  _emitAccumulator = 0;
  // Bursts at time zero go out at once, in the frame that plays the effect.
  Simulate(0);
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  if (withChildren) {
    std::vector<ParticleSystem*> all;
    gameObject().GetComponentsInChildren(all, true);
    for (ParticleSystem* p : all) p->Stop(false, behavior);
    return;
  }
  // After a plain stop live particles fly on, as Simulate moves them whatever these flags say.
  _emitting = false;
  _playing = false;
  if (behavior == StopBehavior::StopEmittingAndClear) _particles.clear();
}

void ParticleSystem::Clear(bool withChildren) {
  if (withChildren) {
    std::vector<ParticleSystem*> all;
    gameObject().GetComponentsInChildren(all, true);
    for (ParticleSystem* p : all) p->Clear(false);
    return;
  }
  _particles.clear();
}

void ParticleSystem::Emit(int n) { Spawn(n); }

Vector3 ParticleSystem::RandomDirection() {
  Vector3 dir = direction.normalized();
  if (dir.sqrMagnitude() < 0.5f) dir = {0, 1, 0};
  float spread = Mathf::Clamp(spreadAngle, 0.0f, 180.0f);
  if (flat) {
    float a = (Rand01() * 2.0f - 1.0f) * spread;
    return Quaternion::AngleAxis(a, {0, 0, 1}) * dir;
  }
  // Uniform over the spherical cap within `spread` of the axis.
  float cosMax = std::cos(spread * Mathf::Deg2Rad);
  // An even draw of the cosine spreads evenly over the cap's area; an even draw of the angle would
  // crowd the axis. At 90 degrees a draw of 0.25 gives z = 0.75.
  float z = 1.0f - Rand01() * (1.0f - cosMax);
  float phi = Rand01() * 2.0f * Mathf::PI;
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  Vector3 local{r * std::cos(phi), r * std::sin(phi), z};
  // The cap was built around +z. The up vector must not be parallel to `dir`, hence the switch
  // near the vertical.
  return Quaternion::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vector3{1, 0, 0} : Vector3{0, 1, 0}) * local;
}

void ParticleSystem::Spawn(int n) {
  const Transform& t = transform();
  bool world = simulationSpace == SimulationSpace::World;
  Quaternion rot = world ? t.rotation() : Quaternion::identity();
  Vector3 origin = world ? t.position() : Vector3{};
  // At maxParticles the rest of the request is dropped, not postponed.
  for (int i = 0; i < n && static_cast<int>(_particles.size()) < maxParticles; ++i) {
    Particle p;
    Vector3 d = RandomDirection();
    Vector3 offset = radius > 0 ? d * (radius * Rand01()) : Vector3{};
    p.position = origin + rot * offset;
    float speed = startSpeed.min + (startSpeed.max - startSpeed.min) * Rand01();
    p.velocity = rot * d * speed;
    // The lower limit keeps age / lifetime in Draw from dividing by zero.
    p.lifetime = std::max(1e-3f, startLifetime.min + (startLifetime.max - startLifetime.min) * Rand01());
    p.size = startSize.min + (startSize.max - startSize.min) * Rand01();
    p.rotation = startRotation.min + (startRotation.max - startRotation.min) * Rand01();
    p.age = 0;
    _particles.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt > 0) {
    Vector3 g{0, -9.81f * gravityModifier * dt, 0};
    // Held at 0 so that a long step cannot reverse the motion: drag 3 at dt 0.5 would give -0.5.
    float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    for (Particle& p : _particles) {
      p.age += dt;
      p.velocity = (p.velocity + g) * keep;
      p.position += p.velocity * dt;
      p.rotation += rotationSpeed * dt;
    }
    // Removing the dead first frees room under maxParticles for this step's new particles.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
  }
  if (_emitting) {
    _time += dt;
    // Repeats for each cycle that ends within the step. Bursts must be listed by rising time,
    // since the first one not yet due ends the search.
    for (;;) {
      while (_nextBurst < bursts.size() && bursts[_nextBurst].time <= _time) Spawn(bursts[_nextBurst++].count);
      if (rateOverTime > 0) {
        // The fraction carries over: 30 a second at dt 0.016 adds 0.48, so the third step reaches
        // 1.44, spawns one and keeps 0.44.
        _emitAccumulator += rateOverTime * dt;
        int whole = static_cast<int>(_emitAccumulator);
        if (whole > 0) {
          Spawn(whole);
          _emitAccumulator -= static_cast<float>(whole);
        }
        dt = 0;  // the rate is paid once per step
      }
      if (_time < duration) break;
      if (!looping) {
        _emitting = false;
        break;
      }
      // The overshoot is kept: with duration 1, time 1.3 becomes 0.3. The minimum lets the loop
      // end when the duration is zero.
      _time -= std::max(duration, 1e-3f);
      _nextBurst = 0;
    }
  }
  if (!_emitting && _particles.empty()) _playing = false;
}

void ParticleSystem::Update() { Simulate(scene().time().deltaTime()); }

void ParticleSystem::OnDisable() {
  Renderer::OnDisable();
  _particles.clear();
  _emitting = false;
  _playing = false;
}

Bounds ParticleSystem::localBounds() const {
  Bounds b = bounds();
  return Bounds(transform().InverseTransformPoint(b.center), b.size());
}

Bounds ParticleSystem::bounds() const {
  const Transform& t = transform();
  if (_particles.empty()) return Bounds(t.position(), {});
  bool world = simulationSpace == SimulationSpace::World;
  const Matrix4x4& m = t.localToWorldMatrix();
  auto place = [&](const Particle& p) { return world ? p.position : m.MultiplyPoint3x4(p.position); };
  // Starts at a particle, so the box does not stretch to the origin.
  Bounds b(place(_particles[0]), {});
  for (const Particle& p : _particles) {
    Vector3 c = place(p);
    Vector3 h{p.size * 0.5f, p.size * 0.5f, p.size * 0.5f};
    b.Encapsulate(c - h);
    b.Encapsulate(c + h);
  }
  return b;
}

void ParticleSystem::Draw(RenderQueue& queue) const {
  if (_particles.empty()) return;
  bool world = simulationSpace == SimulationSpace::World;
  const Matrix4x4& m = transform().localToWorldMatrix();
  Color tint = startColor;
  if (const Material* mat = sharedMaterial()) tint = tint * mat->color;
  for (const Particle& p : _particles) {
    float life = p.age / p.lifetime;
    Color c = colorOverLifetime.empty() ? tint : tint * colorOverLifetime.Evaluate(life);
    float s = p.size * (sizeOverLifetime.empty() ? 1.0f : sizeOverLifetime.Evaluate(life));
    queue.AddBillboard(world ? p.position : m.MultiplyPoint3x4(p.position), s, p.rotation, c, shape, sortingOrder);
  }
}

}  // namespace qm
