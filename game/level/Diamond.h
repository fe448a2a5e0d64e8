#pragma once
// A diamond pick-up lent by the pool to a block's spawn marker. Touched by
// the player during play it reports one pick-up, hides, pops and sparkles; it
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
  Renderer* popRender = nullptr;       // a white ghost of the gem, shown as it pops
  float popSeconds = 0.16f;            // how long the ghost swells
  float popScale = 1.9f;               // how big it is when it goes

  // Shows the mesh again for its next loan.
  void OnSpawn();
  void OnTriggerEnter2D(Collider2D& other) override;
  void Update() override;

 private:
  float _popLeft = 0;
};

}  // namespace qm
