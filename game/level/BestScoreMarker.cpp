/*
 * Tracks the best distance during a run and places the marker where the record stands.
 * ResetIndicator must come before a run, as it fixes the record to beat; OnPlayerReachDistance
 * then raises bestDistance and shatters the marker once, and Save stores the result.
 */
#include "game/level/BestScoreMarker.h"

#include <cmath>

#include "game/LevelMode.h"

#include "game/ExecutionOrder.h"
#include "game/level/LevelHost.h"
#include "game/player/PlayerController2D.h"
#include "game/progress/SavedSettings.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"

namespace qm {

int BestScoreMarker::executionOrder() const { return ExecutionOrder::BestScoreMarker; }

void BestScoreMarker::Start() {
  _active = true;
  _startOffset = player ? player->startingX : 0.0f;
}

void BestScoreMarker::SetShattered(bool on) {
  if (animator) animator->SetBool("Shattered", on);
}

void BestScoreMarker::ResetIndicator(bool show) {
  _active = show;
  // Only ever raised to the stored record, so a better distance not yet saved is kept.
  if (settings && bestDistance < static_cast<float>(settings->BestDistance()))
    bestDistance = static_cast<float>(settings->BestDistance());
  _recordAtStart = bestDistance;
  // With no record yet the marker is hidden, but _active stays as asked, so a first run is still
  // measured.
  if (bestDistance == 0 || !show) {
    gameObject().SetActive(false);
    return;
  }
  gameObject().SetActive(true);
  SetShattered(false);
  float scale = game ? game->DistanceScale() : kDefaultDistanceScale;
  Vector3 p = transform().localPosition();
  // Metres back to world units: a record of 120 at a scale of 2 stands 60 units past the start.
  transform().SetLocalPosition({_startOffset + bestDistance / scale, p.y, 0});
  _bested = false;
}

void BestScoreMarker::OnPlayerReachDistance(float x, float start, float scale) {
  if (!_active) return;
  // Kept for the next ResetIndicator, which places the marker from it.
  _startOffset = start;
  const float metres = std::floor((x - start) * scale);
  bestDistance = std::max(bestDistance, metres);
  // Beaten by a whole metre, as the record is kept: a first run of 0 m is
  // no record, nor is one that ends in the record's own metre.
  if (!_bested && metres > _recordAtStart && x > transform().localPosition().x) {
    _bested = true;
    SetShattered(true);
  }
}

void BestScoreMarker::Save() {
  if (settings && bestDistance > static_cast<float>(settings->BestDistance())) settings->SetBestDistance(bestDistance);
}

void BestScoreMarker::OnShatterComplete() { gameObject().SetActive(false); }

}  // namespace qm
