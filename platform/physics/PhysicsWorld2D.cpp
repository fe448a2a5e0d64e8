/*
 * Keeps a Box2D world in step with a scene's bodies, colliders and joints, and answers ray and
 * overlap queries against it. Registering or changing a collider or joint merely lists it; Flush
 * builds what is listed, before the next step or query. A step pushes changed transforms into
 * Box2D, advances the world, writes the body poses back and then hands out contacts. Box2D is
 * locked while it steps, so its callbacks just record events and pair counts, and component
 * handlers run afterwards. The link between the two sides is the Collider2D pointer in a fixture's
 * user data, which contact filtering, contact events and queries read back.
 */
#include "platform/physics/PhysicsWorld2D.h"

#include <algorithm>

#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsInternal.h"

namespace qm {

namespace {
// "Unlimited" rays are cast this far and then re-cast short to the hit, so
// that the reported point keeps full precision.
constexpr float kFar = 1.0e6f;
// DebugGeometry reads this ring from the newest entry back, so a step that casts more than 16 rays
// shows its last 16.
constexpr int kRayHistory = 16;

// Fills the gap with the last element, so the order of the rest changes; an item that is not in
// the vector leaves it untouched.
template <class T>
void SwapRemove(std::vector<T*>& v, T* item) {
  auto it = std::find(v.begin(), v.end(), item);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}

// Null when the fixture's user data was never set; the contact callbacks and query filters test
// for that before using the result.
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
}  // namespace

// One object serves as the world's contact listener, contact filter and destruction listener, so
// all three work on the same lists.
struct PhysicsWorldImpl final : b2ContactListener, b2ContactFilter, b2DestructionListener {
  // A begun contact, copied out of Box2D because the manifold and velocities will have changed by
  // the time it is delivered. Either collider pointer turns null when that collider is
  // unregistered before its delivery.
  struct Event {
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    bool trigger = false;
    int count = 0;
    b2Vec2 points[2];
    b2Vec2 normal;  // from a towards b
    b2Vec2 velA, velB;
  };
  // Stored with the lower address in a, and the vector is kept sorted by (a, b) so that FindPair
  // can search it by halves.
  struct Pair {
    Collider2D* a;
    Collider2D* b;
    int touching;
  };
  struct Ray {
    Vector2 from, to, normal;
    bool hit = false;
    int step = 0;
  };

  PhysicsWorld2D& self;
  b2World world{b2Vec2(0, -9.81f)};
  b2Body* ground = nullptr;
  std::vector<Body2D*> bodies;
  std::vector<Collider2D*> colliders;
  // Entries may be null: Unregister blanks a slot instead of erasing it, and Flush skips it.
  std::vector<Collider2D*> dirty;
  std::vector<DistanceJoint2D*> joints;
  std::vector<DistanceJoint2D*> dirtyJoints;
  std::vector<Event> events;
  std::vector<Pair> pairs;  // touching counts of colliders made of several fixtures
  Ray rays[kRayHistory];
  int rayHead = 0, rayCount = 0;
  uint32_t matrixVersion = 0;
  // The collider whose fixtures are being torn down on purpose. SayGoodbye leaves it alone;
  // otherwise destroying its own body would mark it for another build.
  Collider2D* releasing = nullptr;
  bool dispatching = false;

  explicit PhysicsWorldImpl(PhysicsWorld2D& s) : self(s) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
    b2BodyDef d;
    ground = world.CreateBody(&d);
    events.reserve(256);
    pairs.reserve(256);
    bodies.reserve(256);
    colliders.reserve(1024);
    dirty.reserve(256);
    // Starts from the current version, so matrix changes made before this world existed do not
    // cause a needless refilter.
    matrixVersion = Layers::matrixVersion();
  }

  // --- Box2D callbacks (inside the step: bookkeeping only) ---

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    // Replaces Box2D's own category and group test, so the filter data on a fixture has no effect.
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return true;
    // Reads the layer cached in the collider, not the object's current one; Sync carries a changed
    // layer over and refilters.
    return Layers::LayersCollide(a->_layer, b->_layer);
  }

  static bool Multi(const Collider2D* c) { return c->_fixtures.size() > 1; }

  // Counts touching fixture pairs per collider pair and says whether a
  // begin is a new contact of the two colliders. Only colliders made of
  // several fixtures are counted (otherwise each fixture pair is unique). A
  // pair whose count drops to zero stays until the step is over, so that a
  // body rolling from one segment onto the next within a step does not begin
  // again.
  bool BeginsPair(Collider2D* a, Collider2D* b) {
    // Example with a two-part floor: the first begin inserts the pair with touching 1 and reports
    // it. If part one then ends (0) and part two begins (1) within the same step, the pair is
    // still listed and nothing is reported.
    if (!Multi(a) && !Multi(b)) return true;
    auto it = FindPair(a, b);
    // lower_bound gives the place where the pair belongs, which may hold a different pair, so the
    // match has to be checked.
    if (it != pairs.end() && it->a == std::min(a, b) && it->b == std::max(a, b)) {
      ++it->touching;  // another part touches, or touched earlier in this step
      return false;
    }
    // Inserting at the found position keeps the vector sorted.
    pairs.insert(it, Pair{std::min(a, b), std::max(a, b), 1});
    return true;
  }

  void EndsPair(Collider2D* a, Collider2D* b) {
    if (!Multi(a) && !Multi(b)) return;
    auto it = FindPair(a, b);
    // The pair may already be missing, since PurgePairs drops it outright. A count of zero is left
    // for DropEndedPairs to remove.
    if (it != pairs.end() && it->a == std::min(a, b) && it->b == std::max(a, b) && it->touching > 0) --it->touching;
  }

  std::vector<Pair>::iterator FindPair(Collider2D* a, Collider2D* b) {
    if (b < a) std::swap(a, b);
    return std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(a, b),
                            [](const Pair& p, std::pair<Collider2D*, Collider2D*> k) {
                              return p.a < k.first || (p.a == k.first && p.b < k.second);
                            });
  }

  // remove_if keeps the order of what stays, so pairs remains sorted.
  void DropEndedPairs() {
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.touching <= 0; }), pairs.end());
  }

  // Entries must not outlive the collider's fixtures: a stale count would swallow the first
  // contact after a rebuild, or that of a new collider at the same address.
  void PurgePairs(Collider2D* c) {
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [c](const Pair& p) { return p.a == c || p.b == c; }),
                pairs.end());
  }

  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    if (!BeginsPair(a, b)) return;  // another part of the same collider touches, or just did
    Event e;
    e.a = a;
    e.b = b;
    e.trigger = fa->IsSensor() || fb->IsSensor();
    // Sensors produce no contact points, so for triggers the velocities are taken at the centre of
    // mass of a's body.
    b2Vec2 at = fa->GetBody()->GetWorldCenter();
    if (!e.trigger) {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      e.count = contact->GetManifold()->pointCount;
      e.normal = wm.normal;
      for (int i = 0; i < e.count; ++i) e.points[i] = wm.points[i];
      if (e.count > 0) at = e.points[0];
    }
    // Taken now because the solver changes these velocities after the contact begins, and delivery
    // waits for the end of the step.
    e.velA = fa->GetBody()->GetLinearVelocityFromWorldPoint(at);
    e.velB = fb->GetBody()->GetLinearVelocityFromWorldPoint(at);
    events.push_back(e);
  }

  // No event is queued for an end; it only lowers the pair count.
  void EndContact(b2Contact* contact) override {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a && b) EndsPair(a, b);
  }

  // A body went and took its fixtures and joints along.
  void SayGoodbye(b2Fixture* f) override {
    Collider2D* c = ColliderOf(f);
    if (!c || c == releasing) return;
    auto& v = c->_fixtures;
    v.erase(std::remove(v.begin(), v.end(), Handle(f)), v.end());
    // As long as one fixture is left the collider stays attached; losing the last one means its
    // body is gone.
    if (v.empty()) {
      c->_attached = nullptr;
      PurgePairs(c);
      if (c->_registered) MarkDirty(*c);  // re-home it: static, or onto a body further up
    }
  }

  void SayGoodbye(b2Joint* j) override {
    auto* dj = reinterpret_cast<DistanceJoint2D*>(j->GetUserData().pointer);
    if (!dj) return;  // a body's own axis lock; the body drops it itself
    // Box2D frees the joint after this call, so the pointers are dropped here and a registered
    // joint is listed to be built again.
    dj->_joint = nullptr;
    dj->_body = nullptr;
    if (dj->_registered) MarkDirty(*dj);
  }

  // --- registration ---

  void MarkDirty(Collider2D& c) {
    // _dirty says a build is needed, _inDirtyList prevents a second entry. They are separate
    // because a Build called from Sync clears _dirty while the entry stays listed; Flush then
    // skips it.
    c._dirty = true;
    if (!c._inDirtyList) {
      c._inDirtyList = true;
      dirty.push_back(&c);
    }
  }

  // Joints have no dirty flag of their own: each one that is listed and still registered gets
  // rebuilt.
  void MarkDirty(DistanceJoint2D& j) {
    if (!j._inDirtyList) {
      j._inDirtyList = true;
      dirtyJoints.push_back(&j);
    }
  }

  void ReleaseFixtures(Collider2D& c) {
    releasing = &c;
    // A static collider's private body takes its fixtures along. On a shared body they are
    // destroyed one by one, so that the body and the other colliders' fixtures stay.
    if (c._ownBody) {
      world.DestroyBody(B2(c._ownBody));
      c._ownBody = nullptr;
    } else if (c._attached && c._attached->_body) {
      for (FixtureHandle* f : c._fixtures) B2(c._attached->_body)->DestroyFixture(B2(f));
      // The body's inertia depends on its shapes, so its mass has to be applied again.
      c._attached->_massDirty = true;
    }
    c._fixtures.clear();
    c._attached = nullptr;
    releasing = nullptr;
    PurgePairs(&c);
  }

  // Looks on the collider's own object first, then up through its parents. A Body2D that has no
  // backend body at the moment is passed over, and a null result makes the collider static.
  static Body2D* FindOwner(Collider2D& c) {
    for (Transform* t = &c.transform(); t; t = t->parent())
      if (auto* b = t->gameObject().GetComponent<Body2D>(); b && b->_body) return b;
    return nullptr;
  }

  void Build(Collider2D& c) {
    ReleaseFixtures(c);
    c._dirty = false;
    SceneObject& o = c.gameObject();
    Transform& t = o.transform();
    Body2D* owner = FindOwner(c);
    b2Body* body;
    b2Vec2 pos;
    float angle;
    if (owner) {
      // Must come before the pose is read: the shape is mapped relative to the body, and a move
      // still pending would end up in the shape as an offset.
      owner->SyncIfMoved();
      body = B2(owner->_body);
      pos = body->GetPosition();
      angle = body->GetAngle();
    } else {
      Vector3 p = t.position();
      pos.Set(p.x, p.y);
      angle = PlaneAngle(t.rotation());
      b2BodyDef d;
      d.type = b2_staticBody;
      d.position = pos;
      d.angle = angle;
      body = world.CreateBody(&d);
      c._ownBody = Handle(body);
    }
    ShapeBuilder sb;
    // A static body takes the transform's own pose, so position and turn cancel out and mostly
    // scale remains. An object at (3, 2), turned 90 degrees and scaled by 2, gets m00 = m11 = 2
    // with the other terms about 0.
    sb.map = LocalToBodyFrame(t, pos, angle);
    sb.body = body;
    sb.def.friction = c._friction;
    sb.def.restitution = c._bounciness;
    sb.def.isSensor = c._isTrigger;
    // With one density for all shapes, inertia follows from their area and position, which gives
    // SetBodyMass something to scale. Density 0 would give no inertia.
    sb.def.density = 1;
    sb.def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    sb.out = &c._fixtures;
    sb.owner = &c;
    c._layer = o.layer;  // before the fixtures exist: the filter reads it
    c.AppendShapes(sb);
    // Warns once per collider, however often it is rebuilt.
    if (c._fixtures.empty() && !c._warnedEmpty) {
      c._warnedEmpty = true;
      EngineLog::Warning(Str("Collider2D on '", o.name, "' has no area: it takes no part in physics"));
    }
    // Kept so that Sync can tell a rigid move, which leaves this map the same, from a change of
    // shape, which does not.
    sb.map.Store(c._shape);
    c._syncedStamp = t.changeStamp();
    c._attached = owner;
    if (owner) owner->_massDirty = true;
  }

  // A static collider's transform moved: move its body (or rebuild its shape
  // when it was scaled); a body's collider moved relative to the body: rebuild.
  void Sync(Collider2D& c) {
    SceneObject& o = c.gameObject();
    if (o.layer != c._layer) {
      // Stored before Refilter, because ShouldCollide reads _layer when the contacts are tested
      // again.
      c._layer = o.layer;
      for (FixtureHandle* f : c._fixtures) B2(f)->Refilter();
    }
    Transform& t = o.transform();
    uint64_t stamp = t.changeStamp();
    // A dirty collider is left to Flush, which rebuilds it from the current transform anyway.
    if (stamp == c._syncedStamp || c._dirty) return;
    if (c._ownBody) {
      Vector3 p = t.position();
      b2Vec2 pos(p.x, p.y);
      float angle = PlaneAngle(t.rotation());
      // Measured against the new pose, a move or turn gives the stored map again and the body can
      // simply be placed there. A new scale gives another map and needs new fixtures.
      if (!LocalToBodyFrame(t, pos, angle).Near(c._shape)) {
        Build(c);
        return;
      }
      B2(c._ownBody)->SetTransform(pos, angle);
      c._syncedStamp = stamp;
      return;
    }
    Body2D* b = c._attached;
    if (!b || !b->_body) return;
    if (&b->gameObject() == &o && stamp == b->_writtenStamp) {
      c._syncedStamp = stamp;  // the body's own write-back: rigid motion
      return;
    }
    // A collider carried along by its body keeps its map relative to that body and just takes the
    // new stamp; one shifted or scaled against the body is rebuilt.
    if (!LocalToBodyFrame(t, B2(b->_body)->GetPosition(), B2(b->_body)->GetAngle()).Near(c._shape)) {
      Build(c);
      return;
    }
    c._syncedStamp = stamp;
  }

  void Flush() {
    // Refilter makes Box2D test existing contacts and overlaps again, which it would not do by
    // itself after a matrix change.
    if (uint32_t v = Layers::matrixVersion(); v != matrixVersion) {
      matrixVersion = v;
      for (Collider2D* c : colliders)
        for (FixtureHandle* f : c->_fixtures) B2(f)->Refilter();
    }
    // In the order they were marked (so the world is built as it was
    // written); building can mark more (a body's goodbye), which join the end.
    for (size_t i = 0; i < dirty.size(); ++i) {
      // Accessed by index because a build may append to the list, and growing it would invalidate
      // iterators.
      Collider2D* c = dirty[i];
      if (!c) continue;
      c->_inDirtyList = false;
      if (c->_registered && c->_dirty) Build(*c);
    }
    dirty.clear();
    // Follows the collider builds, since adding or releasing fixtures is what sets _massDirty on
    // their body.
    for (Body2D* b : bodies)
      if (b->_massDirty) b->ApplyMass();
    for (size_t i = 0; i < dirtyJoints.size(); ++i) {
      DistanceJoint2D* j = dirtyJoints[i];
      if (!j) continue;
      j->_inDirtyList = false;
      if (j->_registered) j->Build();
    }
    dirtyJoints.clear();
  }

  void SyncTransforms() {
    // Bodies go first: Sync compares a collider with its body's pose, and against an outdated pose
    // a moved body would look like a shifted collider and cause a rebuild.
    for (Body2D* b : bodies) b->SyncIfMoved();
    for (Collider2D* c : colliders) Sync(*c);
    if (!dirty.empty()) Flush();
  }

  // Blanks the pointers instead of erasing events, since Dispatch may be walking the list by index
  // at this moment.
  void NullEvents(Collider2D* c) {
    for (Event& e : events) {
      if (e.a == c) e.a = nullptr;
      if (e.b == c) e.b = nullptr;
    }
  }

  // --- contact delivery ---

  Collision2D MakeCollision(const Event& e, bool sideA) const {
    Collision2D col;
    col.collider = sideA ? e.b : e.a;
    col.otherCollider = sideA ? e.a : e.b;
    col.rigidbody = col.collider->_attached;
    col.otherRigidbody = col.otherCollider->_attached;
    col.contactCount = e.count;
    for (int i = 0; i < e.count; ++i) col.points[i] = FromB2(e.points[i]);
    col.point = col.points[0];
    b2Vec2 n = sideA ? -e.normal : e.normal;
    col.normal = FromB2(n);
    b2Vec2 rel = sideA ? e.velB - e.velA : e.velA - e.velB;
    col.relativeVelocity = FromB2(rel);
    return col;
  }

  // Calls every enabled component of one side's object (and of its body's
  // object, when that is another one). Handlers may destroy anything: the
  // event is re-read before every call, and a side whose collider went away
  // hears nothing more of it.
  void Deliver(size_t i, bool sideA) {
    auto ours = [&] { return sideA ? events[i].a : events[i].b; };
    auto theirs = [&] { return sideA ? events[i].b : events[i].a; };
    for (int target = 0; target < 2; ++target) {
      Collider2D* me = ours();
      if (!me || !theirs()) return;
      SceneObject* obj = &me->gameObject();
      if (target == 1) {
        Body2D* b = me->_attached;
        // Without this test, components on an object that has both the collider and the body would
        // be called twice.
        if (!b || &b->gameObject() == obj) return;
        obj = &b->gameObject();
      }
      // A reference to the live list, not a copy, so its size and contents can change with every
      // handler call.
      const auto& comps = obj->components();
      for (size_t k = 0; k < comps.size();) {
        if (!ours() || !theirs()) return;
        Component* c = comps[k].get();
        if (c->isActiveAndEnabled()) {
          if (events[i].trigger) {
            c->OnTriggerEnter2D(*theirs());
          } else {
            Collision2D col = MakeCollision(events[i], sideA);
            c->OnCollisionEnter2D(col);
          }
          // Comes before comps is touched again: if our collider is gone, its object may be gone
          // too, and the list with it.
          if (!ours() || !theirs()) return;
        }
        // Step past c wherever it is now; if it is gone, what followed it
        // has moved into its place.
        if (k < comps.size() && comps[k].get() == c) {
          ++k;
        } else {
          // Example: the handler at k = 1 removes component 0. Its own component now sits at index
          // 0, so k becomes 1, which is the next one not yet called.
          for (size_t m = 0; m < comps.size(); ++m)
            if (comps[m].get() == c) {
              k = m + 1;
              break;
            }
        }
      }
    }
  }

  void Dispatch() {
    if (events.empty()) return;
    dispatching = true;
    // Side a hears of the contact first. If its handlers unregister either collider, the delivery
    // to side b finds a null pointer and returns.
    for (size_t i = 0; i < events.size(); ++i) {
      Deliver(i, true);
      Deliver(i, false);
    }
    events.clear();
    dispatching = false;
  }

  void RecordRay(Vector2 from, Vector2 to, bool hit, Vector2 normal) {
    // rayHead is the next slot to write; after slot 15 it wraps to 0 and overwrites the oldest
    // ray.
    rays[rayHead] = Ray{from, to, normal, hit, self.stepCount()};
    rayHead = (rayHead + 1) % kRayHistory;
    rayCount = std::min(rayCount + 1, kRayHistory);
  }
};

// ---------------------------------------------------------------------------

PhysicsWorld2D::PhysicsWorld2D() : _impl(std::make_unique<PhysicsWorldImpl>(*this)) {}

PhysicsWorld2D::~PhysicsWorld2D() {
  // The scene frees its objects before its systems; anything still here is
  // cut loose so that it does not reach into a dead world.
  for (Body2D* b : _impl->bodies) {
    b->_world = nullptr;
    b->_body = nullptr;
    b->_freezeJoint = nullptr;
  }
  for (Collider2D* c : _impl->colliders) {
    c->_world = nullptr;
    c->_registered = false;
    c->_fixtures.clear();
    c->_ownBody = nullptr;
  }
  for (DistanceJoint2D* j : _impl->joints) {
    j->_world = nullptr;
    j->_registered = false;
    j->_joint = nullptr;
  }
  // With these listeners removed, tearing down the world sends no goodbye or contact callback to
  // the components cut loose above.
  _impl->world.SetDestructionListener(nullptr);
  _impl->world.SetContactListener(nullptr);
}

// Adds the system on first use, unlike the Physics2D queries, which leave a scene without a
// physics world as it is.
PhysicsWorld2D& PhysicsWorld2D::For(Scene& scene) {
  if (auto* w = scene.GetSystem<PhysicsWorld2D>()) return *w;
  return scene.AddSystem<PhysicsWorld2D>();
}

Vector2 PhysicsWorld2D::gravity() const { return FromB2(_impl->world.GetGravity()); }
void PhysicsWorld2D::SetGravity(Vector2 g) { _impl->world.SetGravity(ToB2(g)); }
bool PhysicsWorld2D::allowSleeping() const { return _impl->world.GetAllowSleeping(); }
void PhysicsWorld2D::SetAllowSleeping(bool on) { _impl->world.SetAllowSleeping(on); }

WorldHandle* PhysicsWorld2D::backendWorld() { return Handle(&_impl->world); }
int PhysicsWorld2D::contactCount() { return _impl->world.GetContactCount(); }
BodyHandle* PhysicsWorld2D::groundBody() { return Handle(_impl->ground); }
size_t PhysicsWorld2D::bodyCount() const { return _impl->bodies.size(); }
size_t PhysicsWorld2D::colliderCount() const { return _impl->colliders.size(); }

void PhysicsWorld2D::Register(Body2D& b) {
  b._index = static_cast<int>(_impl->bodies.size());
  _impl->bodies.push_back(&b);
}

void PhysicsWorld2D::Unregister(Body2D& b) {
  auto& v = _impl->bodies;
  // _index makes removal independent of the number of bodies. The slot is compared with the body
  // first, so a body that is not in the list changes nothing.
  if (b._index >= 0 && static_cast<size_t>(b._index) < v.size() && v[static_cast<size_t>(b._index)] == &b) {
    v[static_cast<size_t>(b._index)] = v.back();
    v[static_cast<size_t>(b._index)]->_index = b._index;
    v.pop_back();
  }
  // Has to follow the swap: when the body is itself the last element, the swap writes its old
  // index back into it.
  b._index = -1;
}

void PhysicsWorld2D::Register(Collider2D& c) {
  if (c._registered) return;
  c._registered = true;
  c._index = static_cast<int>(_impl->colliders.size());
  _impl->colliders.push_back(&c);
  // No fixtures exist yet; they appear at the next Flush, by which time the object's transform and
  // settings may have changed further.
  _impl->MarkDirty(c);
}

void PhysicsWorld2D::Unregister(Collider2D& c) {
  if (!c._registered) return;
  _impl->ReleaseFixtures(c);
  auto& v = _impl->colliders;
  if (c._index >= 0 && static_cast<size_t>(c._index) < v.size() && v[static_cast<size_t>(c._index)] == &c) {
    v[static_cast<size_t>(c._index)] = v.back();
    v[static_cast<size_t>(c._index)]->_index = c._index;
    v.pop_back();
  }
  c._index = -1;
  if (c._inDirtyList) {
    // Blanked, not erased, because Flush may be going through the list by index, and erasing would
    // shift later entries past it.
    std::replace(_impl->dirty.begin(), _impl->dirty.end(), &c, static_cast<Collider2D*>(nullptr));
    c._inDirtyList = false;
  }
  c._registered = false;
  c._dirty = false;
  // Contacts still waiting for delivery must not reach this collider.
  _impl->NullEvents(&c);
}

void PhysicsWorld2D::MarkDirty(Collider2D& c) {
  if (c._registered) _impl->MarkDirty(c);
}

void PhysicsWorld2D::Register(DistanceJoint2D& j) {
  if (j._registered) return;
  j._registered = true;
  _impl->joints.push_back(&j);
  _impl->MarkDirty(j);
}

void PhysicsWorld2D::Unregister(DistanceJoint2D& j) {
  if (!j._registered) return;
  j.Release();
  SwapRemove(_impl->joints, &j);
  if (j._inDirtyList) {
    std::replace(_impl->dirtyJoints.begin(), _impl->dirtyJoints.end(), &j, static_cast<DistanceJoint2D*>(nullptr));
    j._inDirtyList = false;
  }
  j._registered = false;
}

void PhysicsWorld2D::MarkDirty(DistanceJoint2D& j) {
  if (j._registered) _impl->MarkDirty(j);
}

void PhysicsWorld2D::Flush() { _impl->Flush(); }

void PhysicsWorld2D::SyncTransforms() {
  // Pending builds come first, so that the sync compares against current shapes. Steps and queries
  // both start here, which lets a query see moves made since the last step.
  _impl->Flush();
  _impl->SyncTransforms();
}

void PhysicsWorld2D::OnPhysicsStep() {
  // Checked once, on the first step. A world that is not the one the scene returns marks itself
  // ignored and skips its scheduled steps from then on.
  if (!_duplicateChecked) {
    _duplicateChecked = true;
    if (scene().GetSystem<PhysicsWorld2D>() != this) {
      _ignored = true;
      EngineLog::Error("A second PhysicsWorld2D was added to the scene; it is not stepped");
    }
  }
  if (_ignored) return;
  Step(scene().time().fixedDeltaTime());
}

void PhysicsWorld2D::Step(float dt) {
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(dt > 0)) return;
  PhysicsWorldImpl& w = *_impl;
  SyncTransforms();

  // Kinematic moves: the velocity that reaches the target in this step.
  for (Body2D* b : w.bodies) {
    if (!b->_hasMoveTarget && !b->_hasMoveRotation) continue;
    // The body's own velocity is set aside, as the one needed for the move must last for this step
    // alone. A target 0.5 units away with dt 0.02 needs a velocity of 25.
    b->_savedVelocity = FromB2(B2(b->_body)->GetLinearVelocity());
    b->_savedAngularVelocity = B2(b->_body)->GetAngularVelocity();
    if (b->_hasMoveTarget)
      B2(b->_body)->SetLinearVelocity(ToB2((b->_moveTarget - FromB2(B2(b->_body)->GetPosition())) / dt));
    // The difference is taken in degrees and converted: 9 degrees in 0.02 s is 450 degrees, or
    // about 7.85 radians, per second.
    if (b->_hasMoveRotation)
      B2(b->_body)->SetAngularVelocity(Mathf::DeltaAngle(B2(b->_body)->GetAngle() * Mathf::Rad2Deg, b->_moveRotation) *
                                       Mathf::Deg2Rad / dt);
  }

  // Contacts can also end between steps, when fixtures are destroyed. Their zero counts are
  // cleared here, or a new contact in this step would pass for a continued one.
  w.DropEndedPairs();
  w.world.Step(dt, velocityIterations, positionIterations);
  // Pairs that ended during the step and did not touch again are dropped, so their next touch
  // counts as a new contact.
  w.DropEndedPairs();

  for (Body2D* b : w.bodies) {
    if (b->_hasMoveTarget || b->_hasMoveRotation) {
      if (b->_hasMoveTarget) B2(b->_body)->SetLinearVelocity(ToB2(b->_savedVelocity));
      if (b->_hasMoveRotation) B2(b->_body)->SetAngularVelocity(b->_savedAngularVelocity);
      b->_hasMoveTarget = b->_hasMoveRotation = false;
    }
    // Done for all bodies before Dispatch, so handlers find the transforms of the finished step.
    b->WriteBack();
  }
  ++_steps;
  // Last, because the world is unlocked by now and handlers may create or destroy bodies and
  // colliders.
  w.Dispatch();
}

std::optional<RaycastHit2D> PhysicsWorld2D::Raycast(Vector2 origin, Vector2 direction, float distance,
                                                    int32_t layerMask) {
  PhysicsWorldImpl& w = *_impl;
  SyncTransforms();
  float len = direction.magnitude();
  // The negated comparison also catches a NaN direction; neither it nor a zero-length one can be
  // normalised.
  if (!(len > 1e-12f) || std::isnan(distance)) return std::nullopt;
  Vector2 dir = direction / len;
  // Infinity and anything from kFar upward count as unlimited. A negative distance becomes 0, so
  // that just the start point is tested.
  bool unlimited = !(distance < kFar);
  float reach = unlimited ? kFar : std::max(distance, 0.0f);
  auto accepts = [&](b2Fixture* f) {
    Collider2D* c = ColliderOf(f);
    if (!c) return false;
    // The mask is shifted as unsigned: Everything (-1) becomes 32 set bits, and a collider on
    // layer 5 is tested against bit 5.
    if (!((static_cast<uint32_t>(layerMask) >> c->_layer) & 1u)) return false;
    return queriesHitTriggers || !f->IsSensor();
  };

  // A ray that starts inside a collider hits it right there.
  if (queriesStartInColliders) {
    struct Inside : b2QueryCallback {
      b2Vec2 p;
      const decltype(accepts)* ok;
      b2Fixture* found = nullptr;
      bool ReportFixture(b2Fixture* f) override {
        // The box query reports fixtures whose padded bounds overlap, so TestPoint has to decide.
        // Edges and chains have no inside and never pass it.
        if ((*ok)(f) && f->TestPoint(p)) {
          found = f;
          return false;
        }
        return true;
      }
    } q;
    q.p = ToB2(origin);
    q.ok = &accepts;
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    w.world.QueryAABB(&q, box);
    if (q.found) {
      RaycastHit2D hit;
      hit.point = origin;
      // There is no surface to take a normal from at an inside point, so it faces back along the
      // ray.
      hit.normal = -dir;
      hit.collider = ColliderOf(q.found);
      hit.rigidbody = hit.collider->_attached;
      w.RecordRay(origin, origin, true, hit.normal);
      return hit;
    }
  }
  // Box2D asserts on a ray without length, so a cast this short ends after the inside test.
  if (reach < 1e-6f) {
    w.RecordRay(origin, origin, false, {});
    return std::nullopt;
  }

  // Box2D reports hits in no particular order. Returning the fraction clips the ray there, so the
  // last accepted report is the nearest.
  struct Nearest : b2RayCastCallback {
    const decltype(accepts)* ok;
    b2Fixture* fixture = nullptr;
    b2Vec2 point, normal;
    float fraction = 1;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
      if (!(*ok)(f)) return -1;  // not there: go on as if it did not exist
      fixture = f;
      point = p;
      normal = n;
      fraction = fr;
      return fr;  // only nearer hits from now on
    }
  };
  auto cast = [&](float length) {
    Nearest cb;
    cb.ok = &accepts;
    w.world.RayCast(&cb, ToB2(origin), ToB2(origin + dir * length));
    if (cb.fixture) cb.fraction *= length;  // as a distance
    return cb;
  };
  Nearest best = cast(reach);
  // Example: an unlimited ray first hits at about 12.3, a tiny fraction of 1,000,000. The second
  // cast is about 13.3 long, so its fraction is far finer; the extra unit keeps the surface within
  // reach.
  if (best.fixture && reach > 1000.0f) best = cast(std::min(reach, best.fraction + 1.0f));
  if (!best.fixture) {
    // A miss is recorded at 50 units at most, which keeps the debug line short; the cast itself
    // went the full reach.
    w.RecordRay(origin, origin + dir * std::min(reach, 50.0f), false, {});
    return std::nullopt;
  }
  RaycastHit2D hit;
  hit.point = FromB2(best.point);
  hit.normal = FromB2(best.normal);
  hit.distance = best.fraction;
  // A hit at 5 with a reach of 20 gives 0.25. An unlimited ray has no meaningful share, so it
  // reports 0.
  hit.fraction = unlimited ? 0.0f : hit.distance / reach;
  hit.collider = ColliderOf(best.fixture);
  hit.rigidbody = hit.collider->_attached;
  w.RecordRay(origin, hit.point, true, hit.normal);
  return hit;
}

Collider2D* PhysicsWorld2D::OverlapPoint(Vector2 point, int32_t layerMask) {
  SyncTransforms();
  struct Q : b2QueryCallback {
    b2Vec2 p;
    uint32_t mask;
    Collider2D* found = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = ColliderOf(f);
      // Triggers count here whatever queriesHitTriggers says. The first match ends the query, so
      // among overlapping colliders the choice follows Box2D's tree, not distance.
      if (c && ((mask >> c->_layer) & 1u) && f->TestPoint(p)) {
        found = c;
        return false;
      }
      return true;
    }
  } q;
  q.p = ToB2(point);
  q.mask = static_cast<uint32_t>(layerMask);
  b2AABB box;
  box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
  _impl->world.QueryAABB(&q, box);
  return q.found;
}

Collider2D* PhysicsWorld2D::OverlapBox(Vector2 centre, Vector2 size, float degrees, int32_t layerMask,
                                       const Body2D* ignore) {
  SyncTransforms();
  b2PolygonShape box;
  // A zero or negative size is raised to 0.001, since a polygon without area is not valid. The
  // turn goes into the shape itself, so the transform below only moves it.
  box.SetAsBox(std::max(size.x, 1e-3f) * 0.5f, std::max(size.y, 1e-3f) * 0.5f, b2Vec2(0, 0), degrees * Mathf::Deg2Rad);
  const b2Transform at(ToB2(centre), b2Rot(0));
  struct Q : b2QueryCallback {
    const b2PolygonShape* box;
    const b2Transform* at;
    uint32_t mask;
    const b2Body* ignore;
    Collider2D* found = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = ColliderOf(f);
      // Triggers never block the box, and neither does any fixture on the ignored body, whichever
      // collider it belongs to.
      if (!c || f->IsSensor() || !((mask >> c->_layer) & 1u) || (ignore && f->GetBody() == ignore)) return true;
      const b2Shape* shape = f->GetShape();
      // A chain has one child per segment, and each has to be tested on its own.
      for (int32 i = 0; i < shape->GetChildCount(); ++i)
        if (b2TestOverlap(shape, i, box, 0, f->GetBody()->GetTransform(), *at)) {
          found = c;
          return false;
        }
      return true;
    }
  } q;
  q.box = &box;
  q.at = &at;
  q.mask = static_cast<uint32_t>(layerMask);
  q.ignore = ignore ? B2(ignore->backendBody()) : nullptr;
  b2AABB aabb;
  box.ComputeAABB(&aabb, at, 0);
  _impl->world.QueryAABB(&q, aabb);
  return q.found;
}

void PhysicsWorld2D::DebugGeometry(const LineSink& line) const {
  const PhysicsWorldImpl& w = *_impl;
  const Color kStatic{0.5f, 0.9f, 0.5f, 1}, kDynamic{0.4f, 0.7f, 1, 1}, kAsleep{0.6f, 0.6f, 0.6f, 1},
      kTrigger{1, 0.9f, 0.3f, 1}, kJoint{1, 0.5f, 0.1f, 1}, kHit{0.2f, 1, 0.2f, 1}, kMiss{1, 0.25f, 0.25f, 1};
  for (const Collider2D* c : w.colliders) {
    for (FixtureHandle* h : c->_fixtures) {
      const b2Fixture* f = B2(h);
      const b2Body* body = f->GetBody();
      // The trigger colour wins over the body's state, so a static trigger is drawn as a trigger.
      Color col = f->IsSensor()                      ? kTrigger
                  : body->GetType() == b2_staticBody ? kStatic
                  : body->IsAwake()                  ? kDynamic
                                                     : kAsleep;
      DrawFixture(*f, col, line);
    }
  }
  for (const DistanceJoint2D* j : w.joints) {
    // A joint that is registered but not built yet has no anchors to draw.
    if (!j->_joint) continue;
    line(FromB2(B2(j->_joint)->GetAnchorB()), FromB2(B2(j->_joint)->GetAnchorA()), kJoint);
  }
  // The casts of the latest step (older ones would smear along the path).
  int latest = w.rayCount > 0 ? w.rays[(w.rayHead - 1 + kRayHistory) % kRayHistory].step : 0;
  for (int i = 0; i < w.rayCount; ++i) {
    // Walks back from the newest ray; adding kRayHistory keeps the index from going negative: with
    // rayHead 0 and i 0 it is 15.
    const auto& r = w.rays[(w.rayHead - 1 - i + kRayHistory) % kRayHistory];
    // Going back, step numbers can only fall, so the first different one ends the latest step's
    // rays.
    if (r.step != latest) break;
    line(r.from, r.to, r.hit ? kHit : kMiss);
    if (r.hit) line(r.to, r.to + r.normal * 0.5f, kHit);
  }
}

// ---------------------------------------------------------------------------

std::optional<RaycastHit2D> Physics2D::Raycast(const Scene& scene, Vector2 origin, Vector2 direction, float distance,
                                               int32_t layerMask) {
  PhysicsWorld2D* w = scene.GetSystem<PhysicsWorld2D>();
  // A scene without a physics world has nothing to hit, and asking does not create one.
  if (!w) return std::nullopt;
  return w->Raycast(origin, direction, distance, layerMask);
}

Collider2D* Physics2D::OverlapPoint(const Scene& scene, Vector2 point, int32_t layerMask) {
  PhysicsWorld2D* w = scene.GetSystem<PhysicsWorld2D>();
  return w ? w->OverlapPoint(point, layerMask) : nullptr;
}

}  // namespace qm
