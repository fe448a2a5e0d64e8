#pragma once
// What the course, its diamonds and its markers ask of the game: the level
// folder reaches the game flow only through this. The game controller
// implements it.

namespace qm {

class LevelHost {
 public:
  // World units to metres.
  virtual float DistanceScale() const = 0;
  virtual bool IsGameOver() const = 0;
  virtual void OnFinishLineCrossed() = 0;

 protected:
  ~LevelHost() = default;
};

}  // namespace qm
