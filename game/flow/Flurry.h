#pragma once
// Won diamonds fly to the balance: a handful of diamond images leave from
// where they were won (a claim button, the middle of the screen for a chest),
// each on its own wobbling path, growing and shrinking, and the amount is
// credited when they land, with the balance's pulse. The flight, delay
// included, waits while an ad is on screen. The flurry's object is live
// exactly while a flight is pending or flying.
//
// A second flight requested before the first has landed adds its diamonds
// to it, and a flight still pending when the game closes is credited then
// (CreditPending): won diamonds are never lost. A chest's diamonds stay in
// the save as pending until the flight that carries them lands, and the
// landing credits them and clears them from pending in one commit, so a
// kill at any moment pays them exactly once (the next start pays pending).

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Curve.h"
#include "platform/core/Math.h"

namespace qm {

class AdManager;
class GameStateManager;
class RectTransform;
class SavedSettings;

class Flurry : public Component {
 public:
  // Editor-set.
  std::vector<RectTransform*> diamonds;  // anchored at the canvas's bottom-left
  RectTransform* endPos = nullptr;       // required: the balance display
  std::vector<Curve> wiggles;            // sideways wobble over 0..1, 0 at both ends
  std::vector<Curve> speeds;             // progress over 0..1, from 0 to 1
  float wiggleScaleX = 1, wiggleScaleY = 1;
  float flurryDuration = 1, flurryDelay = 0.3f;
  Curve scaleOverTime = Curve::Constant(1);
  SavedSettings* settings = nullptr;  // required
  GameStateManager* gameState = nullptr;
  AdManager* adManager = nullptr;

  // A flight from a screen point (pixels, origin bottom-left) that credits
  // `diamondsToAdd` when it lands.
  void TriggerFlurry(Vector3 screenPos, int diamondsToAdd);
  // The same for a chest's diamonds, which are the save's pending chest
  // diamonds until they land.
  void TriggerChestFlurry(Vector3 screenPos, int diamondsToAdd);
  // Credits a flight that has not landed (the game is closing).
  void CreditPending();
  int pendingDiamonds() const { return _diamondsToAdd; }
  // Of those, the chest's (still pending in the save).
  int chestDiamondsInFlight() const { return _chestDiamonds; }

  int executionOrder() const override;
  void Start() override;
  void Update() override;

 private:
  Vector3 EndPoint() const;
  void Place(RectTransform& rt, Vector3 screenPoint, float scale, float k);
  void Land();
  // Credits what the flight carries, and takes the chest's share off pending, in one commit.
  void Credit();

  std::vector<const Curve*> _xWiggles, _yWiggles, _speedChoices;
  float _startTime = -3.4028235e38f;
  float _scaleX = 0, _scaleY = 0;
  Vector3 _startPos;
  int _diamondsToAdd = 0;
  int _chestDiamonds = 0;  // of _diamondsToAdd
  bool _startup = true;
  bool _isTriggeredAndWaiting = false;
};

}  // namespace qm
