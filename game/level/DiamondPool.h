#pragma once
// The one pool of diamond pick-ups that every block borrows from. Diamonds
// are made ahead of play and recycled first in, first out; an empty pool
// makes a new one, so the pool grows to the peak number lent at once.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace qm {

class Diamond;

class DiamondPool : public Component {
 public:
  Template diamondPrefab;  // editor-set: root carries a Diamond
  int32_t diamondPoolWarmCount = 0;
  int32_t activeDiamonds = 0;  // lent out right now

  int executionOrder() const override;
  void Start() override;
  void OnDestroy() override;

  // Lends a diamond placed under `parent` at `atLocal`.
  Diamond* Spawn(Vector3 atLocal, Transform& parent);
  // Takes a lent diamond back; one already parked is ignored.
  void Despawn(Diamond& d);

  size_t parkedCount() const { return _count; }
  // Every diamond this pool has made, lent or parked.
  size_t madeCount() const { return _made; }
  Transform* poolParent() const { return _poolParent; }

 private:
  void Enqueue(Diamond* d);
  Diamond* Dequeue();
  void SetUp();

  // First in, first out, on a ring that only grows: recycling never allocates.
  std::vector<Diamond*> _ring;
  size_t _head = 0, _count = 0;
  size_t _made = 0;
  Transform* _poolParent = nullptr;
  SceneObject* _root = nullptr;
};

}  // namespace qm
