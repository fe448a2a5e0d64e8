/*
 * Follows the tape frame by frame: Update fetches the path once per recording, checks that it
 * still has points ahead, then samples it between fixed steps and hands the point to PlaceOnPath.
 * Show switches the objects on and off, and does so before placement, because placement decides
 * whether the rope is visible.
 */
#include "game/flow/Ghost.h"

#include <algorithm>

#include "game/flow/GameController.h"
#include "game/flow/PathFigure.h"
#include "game/flow/RunTape.h"
#include "game/level/Level.h"
#include "game/player/Puppet.h"
#include "game/progress/SavedSettings.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace qm {

void Ghost::Start() {
  Require(tape, "tape");
  Require(game, "game");
  Require(settings, "settings");
  Require(figure, "figure");
  Show(false);
}

void Ghost::Show(bool on) {
  // The object's own state is checked too, so Start's Show(false) hides a figure left active in
  // the scene although _showing is already false.
  if (_showing == on && figure->gameObject().activeSelf() == on) return;
  _showing = on;
  figure->gameObject().SetActive(on);
  if (rope) rope->gameObject().SetActive(false);
}

void Ghost::Update() {
  if (!tape->recording()) {
    // Looked up once a run: the day's best attempt does not change during one.
    _looked = false;
    _path = nullptr;
    Show(false);
    return;
  }
  if (!_looked) {
    _looked = true;
    if (game->LevelMode() != LevelMode::MainMode && game->currentLevel())
      _path = tape->BestMissionPath(game->LevelMode(), game->currentLevel()->CourseSeed());
  }
  // Sampling needs the next point as well: a path of 100 points is last drawn at step 98.
  if (!_path || !settings->GhostEnabled() || tape->stepInRun() + 1 >= _path->points.size()) {
    Show(false);
    return;
  }
  Show(true);
  // Between the last step and the next, as the frame falls.
  const float between = std::clamp(static_cast<float>((scene().time().timeAsDouble() - scene().time().fixedTime()) /
                                                      scene().time().fixedDeltaTime()),
                                   0.0f, 1.0f);
  const RunPath::Point p = _path->At(static_cast<float>(tape->stepInRun()) + between);
  PlaceOnPath(*figure, rope, p, depth);
  if (limbs) limbs->SetBool(Puppet::kOnRope, p.rope && p.stretch >= 1.0f);
}

}  // namespace qm
