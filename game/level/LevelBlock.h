#pragma once
// The root of every obstacle, space and start block. While live it is listed
// by its level and borrows one diamond per spawn marker; when it stops being
// live it is unlisted and gives the diamonds back.

#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace qm {

class Diamond;
class DiamondPool;
class DiamondSpawn;
class Level;
struct BlockSpec;

class LevelBlock : public Component {
 public:
  // Editor-set: width along world x; the block's origin is its left edge.
  float xSize = 0;
  // Editor-set: the spawn markers inside the block, in order.
  std::vector<DiamondSpawn*> diamondSpawns;
  // The data the block was made from (its parts and diamonds), for what
  // draws the course elsewhere; null for a block made by hand.
  std::shared_ptr<const BlockSpec> data;

  // Registers the block once for its life; later calls change nothing.
  void SetLevel(Level* level, DiamondPool* diamondPool);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool levelSet() const { return _levelSet; }
  Level* level() const { return _level; }
  const std::vector<Diamond*>& diamonds() const { return _diamonds; }

 private:
  void SpawnDiamonds();
  void DespawnDiamonds();

  Level* _level = nullptr;
  bool _levelSet = false;
  DiamondPool* _diamondSpawner = nullptr;
  std::vector<Diamond*> _diamonds;
  bool _slotsMade = false;
};

}  // namespace qm
