/*
 * Owns the Box2D world of the limbs and steps it. Limbs register themselves and are kept sorted by
 * depth, and both the building and the writing back follow that order. A step first builds missing
 * bodies, then pushes moved kinematic limbs and current hinge limits, simulates, and finally
 * writes the dynamic limbs to their transforms. OnPhysicsStep builds the limbs even while
 * automatic simulation is off.
 */
#include "platform/physics/RagdollWorld.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RagdollLimb.h"

namespace qm {

// Box2D calls the listener for joints that go with a destroyed body, not for those passed to
// DestroyJoint, which is why Release clears its own _hinge.
struct RagdollWorldImpl final : b2DestructionListener {
  b2World world{b2Vec2(0, -9.81f)};
  float gravityZ = 0;
  std::vector<RagdollLimb*> limbs;  // parents before children

  RagdollWorldImpl() { world.SetDestructionListener(this); }

  // A parent limb went, and its hinges to the children with it.
  void SayGoodbye(b2Joint* j) override {
    if (auto* l = reinterpret_cast<RagdollLimb*>(j->GetUserData().pointer)) l->_hinge = nullptr;
  }
  void SayGoodbye(b2Fixture*) override {}
};

RagdollWorld::RagdollWorld() : _impl(std::make_unique<RagdollWorldImpl>()) {}

RagdollWorld::~RagdollWorld() {
  // The handles point into the world that is about to go. With _world null, a later Release of
  // these limbs returns at once.
  for (RagdollLimb* l : _impl->limbs) {
    l->_world = nullptr;
    l->_body = nullptr;
    l->_hinge = nullptr;
    l->_registered = false;
  }
  _impl->world.SetDestructionListener(nullptr);
}

RagdollWorld& RagdollWorld::For(Scene& scene) {
  if (auto* w = scene.GetSystem<RagdollWorld>()) return *w;
  return scene.AddSystem<RagdollWorld>();
}

void RagdollWorld::SetAutoSimulation(bool on) {
  if (_autoSimulation == on) return;
  _autoSimulation = on;
  // Limbs let go while the simulation was off start from where their
  // transforms are now, keeping the velocity they were given.
  if (on)
    for (RagdollLimb* l : _impl->limbs) {
      l->EnsureBuilt();
      if (!l->_kinematic && l->_body) l->Capture();
    }
}

Vector3 RagdollWorld::gravity() const {
  b2Vec2 g = _impl->world.GetGravity();
  return {g.x, g.y, _impl->gravityZ};
}

void RagdollWorld::SetGravity(Vector3 g) {
  _impl->world.SetGravity(b2Vec2(g.x, g.y));
  _impl->gravityZ = g.z;  // seen from the side, depth has no part
}

WorldHandle* RagdollWorld::backendWorld() { return Handle(&_impl->world); }

void RagdollWorld::Register(RagdollLimb& l) {
  auto& v = _impl->limbs;
  // Inserts after limbs of equal depth: a limb of depth 1 joining 0, 1, 1, 2 lands at index 3,
  // before the 2.
  auto at = std::upper_bound(v.begin(), v.end(), l._depth, [](int d, const RagdollLimb* o) { return d < o->_depth; });
  v.insert(at, &l);
}

void RagdollWorld::Unregister(RagdollLimb& l) {
  auto& v = _impl->limbs;
  v.erase(std::remove(v.begin(), v.end(), &l), v.end());
}

// Children without a body yet are passed over by BuildHinge and hang themselves when they are
// built.
void RagdollWorld::HangChildrenOf(RagdollLimb& parent) {
  for (RagdollLimb* l : _impl->limbs)
    if (l->parentLimb == &parent) l->BuildHinge();
}

void RagdollWorld::OnPhysicsStep() {
  // Limbs are made in the pose the scene was built in, before anything animates them.
  for (size_t i = 0; i < _impl->limbs.size(); ++i) _impl->limbs[i]->EnsureBuilt();
  if (_autoSimulation) Step(scene().time().fixedDeltaTime());
}

void RagdollWorld::Step(float dt) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(dt > 0)) return;
  for (size_t i = 0; i < _impl->limbs.size(); ++i) _impl->limbs[i]->EnsureBuilt();
  for (RagdollLimb* l : _impl->limbs) {
    if (l->_kinematic && l->_body && l->transform().changeStamp() != l->_syncedStamp) l->PushFromTransform();
    if (l->_hinge) l->ApplyLimits();
  }
  _impl->world.Step(dt, 8, 3);
  // Moving a parent's transform carries its children along, so parents are written first and each
  // simulated child then sets its own world pose.
  for (RagdollLimb* l : _impl->limbs) l->WriteBack();
}

void RagdollWorld::DebugGeometry(const LineSink& line) const {
  const Color kLimb{1, 0.5f, 0.9f, 1}, kHeld{0.7f, 0.5f, 0.7f, 1}, kHinge{1, 1, 1, 1};
  for (const RagdollLimb* l : _impl->limbs) {
    if (!l->_body) continue;
    for (const b2Fixture* f = B2(l->_body)->GetFixtureList(); f; f = f->GetNext())
      DrawFixture(*f, l->_kinematic ? kHeld : kLimb, line);
    if (l->_hinge) {
      // Anchor B lies on the child, at the hinge point it was joined by.
      Vector2 p = FromB2(B2(l->_hinge)->GetAnchorB());
      line(p + Vector2{-0.05f, 0}, p + Vector2{0.05f, 0}, kHinge);
      line(p + Vector2{0, -0.05f}, p + Vector2{0, 0.05f}, kHinge);
    }
  }
}

}  // namespace qm
