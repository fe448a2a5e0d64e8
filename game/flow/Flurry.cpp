/*
 * Carries an amount of diamonds through one flight at a time. TriggerFlurry stores the amount,
 * picks the curves and switches the object on; Update waits out the delay, places the images along
 * their paths and calls Land, which switches the object off and pays through Credit. Apart from a
 * chest's share, the amount is held only in memory until then, so whatever ends a flight must go
 * through Credit. The first Update after Start switches the object off unless a flight was
 * triggered before it.
 */
#include "game/flow/Flurry.h"

#include <algorithm>

#include "game/ExecutionOrder.h"
#include "game/flow/GameStateManager.h"
#include "game/progress/SavedSettings.h"
#include "game/services/AdManager.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace qm {

int Flurry::executionOrder() const { return ExecutionOrder::Flurry; }

void Flurry::Start() {
  Require(settings, "settings");
  Require(endPos, "endPos");
  if (wiggles.empty()) wiggles.push_back(Curve::Constant(0));
  if (speeds.empty()) speeds.push_back(Curve::Linear(0, 0, 1, 1));
  // The flight keeps pointers into the curve lists, so the lists must be filled before this and
  // not change in size afterwards.
  _xWiggles.assign(diamonds.size(), &wiggles[0]);
  _yWiggles.assign(diamonds.size(), &wiggles[0]);
  _speedChoices.assign(diamonds.size(), &speeds[0]);
  _startTime = -3.4028235e38f;
  _startup = true;
  _isTriggeredAndWaiting = false;
}

Vector3 Flurry::EndPoint() const { return endPos->worldCenter(); }

void Flurry::TriggerFlurry(Vector3 screenPos, int diamondsToAdd) {
  // A flight still on its way keeps its diamonds: they join this one.
  const bool pending = gameObject().activeSelf() && !_startup;
  _diamondsToAdd = (pending ? _diamondsToAdd : 0) + std::max(0, diamondsToAdd);
  if (!pending) _chestDiamonds = 0;
  // The flight's own draws are made from a copy of the shared sequence, so
  // that a flight leaves the course's draws as they were.
  Random& random = scene().random();
  const Random::State before = random.GetState();
  auto pick = [&random](const std::vector<Curve>& from) {
    return &from[static_cast<size_t>(random.Range(0, static_cast<int>(from.size())))];
  };
  for (size_t i = 0; i < diamonds.size(); ++i) {
    _xWiggles[i] = pick(wiggles);
    _yWiggles[i] = pick(wiggles);
    _speedChoices[i] = pick(speeds);
  }
  random.SetState(before);
  gameObject().SetActive(true);
  _startup = false;
  _startPos = screenPos;
  // The wobble is in proportion to the way: 800 pixels with a scale of 0.1 give 80 pixels for a
  // wiggle of 1.
  const float dist = (screenPos - EndPoint()).magnitude();
  _scaleX = dist * wiggleScaleX;
  _scaleY = dist * wiggleScaleY;
  // The clock starts anew at the next Update, also for a flight that was already on its way: it
  // leaves again from the new point with the joint amount.
  _isTriggeredAndWaiting = true;
}

void Flurry::TriggerChestFlurry(Vector3 screenPos, int diamondsToAdd) {
  TriggerFlurry(screenPos, diamondsToAdd);
  // Added after TriggerFlurry, which sets the chest's share back to 0 when no flight is pending.
  _chestDiamonds += std::max(0, diamondsToAdd);
}

void Flurry::CreditPending() {
  if (_diamondsToAdd <= 0 || !gameObject().activeSelf()) return;
  Credit();
}

void Flurry::Credit() {
  const int amount = _diamondsToAdd;
  const int chest = _chestDiamonds;
  // Both counters are emptied here, so a later call finds nothing left to pay.
  _diamondsToAdd = 0;
  _chestDiamonds = 0;
  SavedSettings::Transaction together(*settings);
  settings->AdjustCoinBalance(amount);
  if (chest > 0) settings->SetPendingChestDiamonds(std::max(0, settings->PendingChestDiamonds() - chest));
}

// The images hang from the canvas's bottom-left corner: their anchored
// position is the screen point in canvas units (`k` pixels per unit).
void Flurry::Place(RectTransform& rt, Vector3 screenPoint, float scale, float k) {
  rt.anchoredPosition = {screenPoint.x / k, screenPoint.y / k};
  rt.transform().SetLocalScale({scale, scale, scale});
}

void Flurry::Land() {
  for (RectTransform* d : diamonds) d->gameObject().SetActive(false);
  gameObject().SetActive(false);
  Credit();
  if (gameState && gameState->anim) gameState->anim->SetTrigger(GameStateManager::PulseBalance);
}

void Flurry::Update() {
  if (_startup) {
    _startup = false;
    for (RectTransform* d : diamonds) d->gameObject().SetActive(false);
    gameObject().SetActive(false);
    return;
  }
  if (adManager && adManager->IsCurrentlyShowingAd()) return;
  const float now = scene().time().time();
  // The start is fixed on the first Update without an ad on screen. With a delay of 0.3 and a
  // duration of 1, a flight fixed at 10 flies from 10.3 to 11.3.
  if (_isTriggeredAndWaiting) {
    _isTriggeredAndWaiting = false;
    _startTime = now + flurryDelay;
  }
  if (now < _startTime) return;
  if (now > _startTime + flurryDuration) {
    Land();
    return;
  }
  const float t = (now - _startTime) / flurryDuration;
  const float s = scaleOverTime.Evaluate(t);
  const Vector3 end = EndPoint();
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  const float k = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
  for (size_t i = 0; i < diamonds.size(); ++i) {
    RectTransform& d = *diamonds[i];
    if (!d.gameObject().activeSelf()) d.gameObject().SetActive(true);
    const float x = _xWiggles[i]->Evaluate(t), y = _yWiggles[i]->Evaluate(t);
    const float p = std::clamp(_speedChoices[i]->Evaluate(t), 0.0f, 1.0f);
    const Vector3 base = _startPos + (end - _startPos) * p;
    Place(d, {base.x + x * _scaleX, base.y + y * _scaleY, base.z}, s, k);
  }
}

}  // namespace qm
