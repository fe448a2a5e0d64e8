#pragma once
// A diamond pick-up lent by the pool to a block's spawn marker. Touched by
// the player during play it reports one pick-up, hides and sparkles; it
// stays in place, hidden, until its block is recycled.

#include "platform/core/Component.h"

namespace qm {

class DiamondPool;
class ParticleSystem;
class Renderer;

class Diamond : public Component {
 public:
  DiamondPool* pool = nullptr;         // the pool that made it
  ParticleSystem* sparkles = nullptr;  // played on pick-up
  Renderer* meshRender = nullptr;      // the visible mesh

  // Shows the mesh again for its next loan.
  void OnSpawn();
  void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace qm
