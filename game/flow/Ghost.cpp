#include "game/flow/Ghost.h"

#include <algorithm>

#include "game/flow/GameController.h"
#include "game/flow/RunTape.h"
#include "game/level/Level.h"
#include "game/player/Puppet.h"
#include "game/progress/SavedSettings.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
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
  if (_showing == on && figure->gameObject().activeSelf() == on) return;
  _showing = on;
  figure->gameObject().SetActive(on);
  if (rope) rope->gameObject().SetActive(false);
}

void Ghost::Update() {
  const bool mission = game->LevelMode() != LevelMode::MainMode;
  const RunPath* path = nullptr;
  if (mission && settings->GhostEnabled() && tape->recording() && game->currentLevel())
    path = tape->BestMissionPath(game->LevelMode(), game->currentLevel()->CourseSeed());
  if (!path || path->points.empty() || tape->stepInRun() + 1 >= path->points.size()) {
    Show(false);
    return;
  }
  Show(true);
  // Between the last step and the next, as the frame falls.
  const float between =
      std::clamp(static_cast<float>((Time::timeAsDouble() - Time::fixedTime()) / Time::fixedDeltaTime()), 0.0f, 1.0f);
  const RunPath::Point p = path->At(static_cast<float>(tape->stepInRun()) + between);
  const Vector3 at{p.x, p.y, figure->position().z};
  figure->SetPositionAndRotation({at.x, at.y, depth}, Quaternion::Euler(0, 0, p.angle));
  if (limbs) limbs->SetBool(Puppet::kOnRope, p.rope && p.stretch >= 1.0f);
  if (!rope) return;
  const bool out = p.rope && p.stretch > 0.0f;
  rope->gameObject().SetActive(out);
  if (!out) return;
  const Vector3 from{p.x, p.y, depth};
  const Vector3 hook{p.hookX, p.hookY, depth};
  const Vector3 end = from + (hook - from) * std::min(1.0f, p.stretch);
  const Vector3 d = end - from;
  if (d.sqrMagnitude() < 1e-8f) return;
  rope->SetPositionAndRotation(from, Quaternion::LookRotation(d, Vector3::up()));
  rope->SetLocalScale({1, 1, d.magnitude()});
}

}  // namespace qm
