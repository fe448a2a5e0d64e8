/*
 * Starts a flash on the frame the player's state turns to dead by electrocution, then fades the
 * image's alpha over the following updates. _t is both the clock and the on/off switch, and
 * _wasZapped keeps a player who stays dead from starting the flash again.
 */
#include "game/flow/ZapFlash.h"

#include <algorithm>

#include "game/flow/GameController.h"
#include "game/player/PlayerController2D.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace qm {

void ZapFlash::Start() {
  Require(game, "game");
  Require(image, "image");
  image->gameObject().SetActive(false);
}

void ZapFlash::Update() {
  const PlayerController2D* p = game->player;
  const bool zapped = p && p->IsDead() && p->lastDeathReason() == PlayerController2D::DeathReason::Electrocuted;
  if (zapped && !_wasZapped) {
    _t = 0;
    image->gameObject().SetActive(true);
  }
  _wasZapped = zapped;
  if (_t < 0) return;
  Color c = image->color;
  const float peak = reduceMotion && reduceMotion() ? std::min(peakAlpha, reducedAlpha) : peakAlpha;
  // A straight fade: with a peak of 0.8 over 0.35 s, the alpha is 0.4 at 0.175 s.
  c.a = peak * std::max(0.0f, 1 - _t / seconds);
  image->color = c;
  if (_t >= seconds) {
    _t = -1;
    image->gameObject().SetActive(false);
    return;
  }
  _t += scene().time().unscaledDeltaTime();
}

}  // namespace qm
