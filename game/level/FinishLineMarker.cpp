/*
 * Shows a finish line at a target distance and, when the player's reported distance reaches it,
 * throws confetti, tells the game and hides the line. ResetIndicator arms the marker and places it
 * from the stored start offset. OnPlayerReachDistance then fires at most once per arming, and
 * refreshes that offset for the next placement.
 */
#include "game/level/FinishLineMarker.h"

#include <cmath>

#include "game/ExecutionOrder.h"
#include "game/LevelMode.h"
#include "game/level/LevelHost.h"
#include "game/player/PlayerController2D.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleSystem.h"

namespace qm {

int FinishLineMarker::executionOrder() const { return ExecutionOrder::FinishLineMarker; }

void FinishLineMarker::Start() {
  _startOffset = player ? player->startingX : 0.0f;
  _active = true;
  _targetReached = false;
}

void FinishLineMarker::ShowLine(bool show) {
  if (label) label->SetActive(show);
  if (dashes) dashes->SetActive(show);
}

void FinishLineMarker::ResetIndicator(bool show, float distance) {
  _targetDistance = distance;
  _active = show;
  _targetReached = false;
  if (!show) {
    ShowLine(false);
    return;
  }
  ShowLine(true);
  float scale = game ? game->DistanceScale() : kDefaultDistanceScale;
  Vector3 p = transform().localPosition();
  // Dividing undoes the scaling applied when distance is measured: start 2, distance 100 and scale
  // 0.5 put the line at x 202.
  transform().SetLocalPosition({_startOffset + distance / scale, p.y, 0});
}

void FinishLineMarker::OnPlayerReachDistance(float x, float start, float scale) {
  if (!_active) return;
  _startOffset = start;
  // Only whole units count: 99.9 floors to 99 and does not reach a target of 100.
  if (std::floor((x - start) * scale) >= _targetDistance && !_targetReached) {
    _targetReached = true;
    if (confetti) {
      // Thrown from where the figure crosses, whatever the height it swings at.
      Vector3 p = confetti->transform().position();
      confetti->transform().SetPosition({x, player ? player->transform().position().y : p.y, p.z});
      confetti->Play(true);
    }
    if (game) game->OnFinishLineCrossed();
    ShowLine(false);
  }
}

}  // namespace qm
