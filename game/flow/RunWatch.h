#pragma once
// WATCH on the game-over panels: the run just played, played again from its
// path. The course is laid again from the run's seed, the screens step
// aside, and a figure goes where the player went, rope and all, with the
// camera after it; a held press plays it at double speed, back (Escape,
// through the back key) ends it early, and at its end the panel comes back
// as it was.

#include <cstdint>
#include <utility>
#include <vector>

#include "game/records/RunRecord.h"
#include "platform/core/Component.h"

namespace qm {

class Canvas;
class Dolly;
class GameController;
class MovingObject;
class Renderer;
class RunTape;
class Transform;

class RunWatch : public Component {
 public:
  // Editor-set (all but rope and canvas required).
  RunTape* tape = nullptr;
  GameController* game = nullptr;
  Dolly* dolly = nullptr;
  MovingObject* figureTracker = nullptr;  // what the camera follows while watching
  Transform* figure = nullptr;
  Transform* rope = nullptr;
  Transform* regionsFollow = nullptr;  // the point the course's spawn regions follow
  Canvas* canvas = nullptr;            // the screens, hidden while watching
  // The figure wears what the player wears: each pair's first renderer's
  // materials go to its second when the watch begins.
  std::vector<std::pair<Renderer*, Renderer*>> dress;
  float fastSpeed = 2.0f;
  float holdAtEndSeconds = 0.6f;

  // Whether there is a run to watch (the last run's path).
  bool CanWatch() const;
  void Watch();
  void Stop();
  bool watching() const { return _watching; }
  float at() const { return _at; }

  void Start() override;
  void FixedUpdate() override;

 private:
  void Place(const RunPath::Point& p);
  bool _watching = false;
  float _at = 0;
  float _heldAtEnd = 0;
  int _savedMode = 0;
  MovingObject* _savedFollow = nullptr;
};

}  // namespace qm
