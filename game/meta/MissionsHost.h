#pragma once
// What the missions menu asks of the game: the meta folder reaches the game
// flow and the courses only through this. The game controller implements it.

#include "game/LevelMode.h"

namespace qm {

class MissionsHost {
 public:
  // The mode of the course the game is on.
  virtual LevelMode CurrentLevelMode() const = 0;
  // The length of a mission's course, whole metres.
  virtual int MissionLength(LevelMode mission) const = 0;
  // Puts the game on that mission's course and tells the screen flow to start it.
  virtual void StartMission(LevelMode mission) = 0;

 protected:
  ~MissionsHost() = default;
};

}  // namespace qm
