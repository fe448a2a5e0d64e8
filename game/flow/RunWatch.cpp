#include "game/flow/RunWatch.h"

#include <algorithm>

#include "game/flow/GameController.h"
#include "game/flow/PathFigure.h"
#include "game/flow/RunTape.h"
#include "game/level/Level.h"
#include "game/player/Dolly.h"
#include "game/player/MovingObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"

namespace qm {

void RunWatch::Start() {
  Require(tape, "tape");
  Require(game, "game");
  Require(dolly, "dolly");
  Require(figureTracker, "figureTracker");
  Require(figure, "figure");
  figure->gameObject().SetActive(false);
  if (rope) rope->gameObject().SetActive(false);
}

bool RunWatch::CanWatch() const {
  // The check for points matters to the rest: Watch takes the front point, and FixedUpdate
  // subtracts one from the unsigned size.
  return !_watching && tape->lastRun() && !tape->lastPath().points.empty() && game->IsGameOver();
}

void RunWatch::Watch() {
  if (!CanWatch()) return;
  _watching = true;
  _at = 0;
  _heldAtEnd = 0;
  // The course of the run, from its start.
  if (Level* level = game->currentLevel()) {
    // Main mode takes the seed from the record; other modes use the seed the level gives itself.
    if (level->levelMode == LevelMode::MainMode)
      level->UseRunSeed(tape->lastRun()->seed);
    else
      level->UseRunSeed(level->CourseSeed());
  }
  if (canvas) canvas->SetEnabled(false);
  _savedFollow = dolly->follow;
  _savedMode = static_cast<int>(dolly->mode());
  dolly->SetMode(Dolly::Mode::Normal);
  for (auto [from, to] : dress)
    if (from && to) to->SetSharedMaterials(from->sharedMaterials());
  figure->gameObject().SetActive(true);
  Place(tape->lastPath().points.front());
  // Comes after Place, so that the tracker starts afresh from the first point before the camera
  // follows it.
  figureTracker->ResetMotion();
  dolly->follow = figureTracker;
}

void RunWatch::Stop() {
  if (!_watching) return;
  _watching = false;
  figure->gameObject().SetActive(false);
  if (rope) rope->gameObject().SetActive(false);
  dolly->follow = _savedFollow;
  dolly->SetMode(static_cast<Dolly::Mode>(_savedMode));
  if (canvas) canvas->SetEnabled(true);
}

void RunWatch::FixedUpdate() {
  if (!_watching) return;
  const RunPath& path = tape->lastPath();
  const float last = static_cast<float>(path.points.size() - 1);
  if (_at >= last) {
    // The figure rests on the last point meanwhile; with fixed steps of 0.02 s, 0.6 s is about 30
    // steps.
    if ((_heldAtEnd += scene().time().fixedDeltaTime()) >= holdAtEndSeconds) Stop();
    return;
  }
  // Any held press (a finger, the mouse, the space bar) plays it faster.
  _at = std::min(last, _at + (Input::primaryHeld() ? fastSpeed : 1.0f));
  Place(path.At(_at));
}

// Depth is not part of the path, so the figure and the regions' point each keep their own z.
void RunWatch::Place(const RunPath::Point& p) {
  PlaceOnPath(*figure, rope, p, figure->position().z);
  if (regionsFollow) regionsFollow->SetPosition({p.x, p.y, regionsFollow->position().z});
}

}  // namespace qm
