#include "game/level/DiamondPool.h"

#include "game/ExecutionOrder.h"
#include "game/level/Diamond.h"
#include "platform/core/SceneObject.h"

namespace qm {

int DiamondPool::executionOrder() const { return ExecutionOrder::DiamondPool; }

void DiamondPool::Start() { SetUp(); }

void DiamondPool::SetUp() {
  if (_root) return;
  SceneObject& root = scene().CreateObject("Diamond object pool");
  root.SetActive(false);
  _root = &root;
  _poolParent = &root.transform();
  _ring.assign(static_cast<size_t>(diamondPoolWarmCount > 0 ? diamondPoolWarmCount : 0) + 16, nullptr);
  _head = _count = 0;
  for (int i = 0; i < diamondPoolWarmCount; ++i) {
    SceneObject& o = scene().Instantiate(diamondPrefab, _poolParent, true);
    Diamond* d = o.GetComponent<Diamond>();
    d->pool = this;
    o.SetActive(false);
    ++_made;
    Enqueue(d);
  }
  activeDiamonds = 0;
}

void DiamondPool::OnDestroy() {
  if (!_poolParent) return;
  // The parked diamonds go with the pool; lent ones belong to their blocks' trees.
  std::vector<Transform*> kids = _poolParent->children();
  for (Transform* t : kids) scene().Destroy(t->gameObject());
}

Diamond* DiamondPool::Spawn(Vector3 atLocal, Transform& parent) {
  // A block may go live before the pool has started (its own Start comes
  // first in the frame); make the holder on demand.
  if (!_root) SetUp();
  Diamond* d = Dequeue();
  if (!d) {
    SceneObject& o = scene().Instantiate(diamondPrefab, &parent);
    d = o.GetComponent<Diamond>();
    o.transform().SetLocalPosition(atLocal);
    d->pool = this;
    ++_made;
    d->OnSpawn();
    o.SetActive(true);
    activeDiamonds += 1;
    return d;
  }
  SceneObject& o = d->gameObject();
  o.transform().SetParent(&parent, false);
  o.transform().SetLocalPosition(atLocal);
  o.SetActive(true);
  activeDiamonds += 1;
  d->OnSpawn();
  return d;
}

void DiamondPool::Despawn(Diamond& d) {
  SceneObject& o = d.gameObject();
  if (!o.activeSelf()) return;  // already parked: never queued twice
  o.transform().SetParent(_poolParent, true);
  o.SetActive(false);
  activeDiamonds -= 1;
  Enqueue(&d);
}

void DiamondPool::Enqueue(Diamond* d) {
  if (_count == _ring.size()) {
    // Grow, unrolling the ring so the oldest stays first.
    std::vector<Diamond*> bigger(_ring.size() * 2 + 16, nullptr);
    for (size_t i = 0; i < _count; ++i) bigger[i] = _ring[(_head + i) % _ring.size()];
    _ring.swap(bigger);
    _head = 0;
  }
  _ring[(_head + _count) % _ring.size()] = d;
  ++_count;
}

Diamond* DiamondPool::Dequeue() {
  if (_count == 0) return nullptr;
  Diamond* d = _ring[_head];
  _ring[_head] = nullptr;
  _head = (_head + 1) % _ring.size();
  --_count;
  return d;
}

}  // namespace qm
