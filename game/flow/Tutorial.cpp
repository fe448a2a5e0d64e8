#include "game/flow/Tutorial.h"

#include "game/flow/GameController.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/render/WorldText.h"

namespace qm {

void Tutorial::ResetTutorial(GameController* gameCon) {
  game = gameCon;
  if (tutText) tutText->SetText(holdText);
}

void Tutorial::FireDue(float now) {
  while (_count > 0 && _deadlines[_head] <= now) {
    _head = (_head + 1) % _deadlines.size();
    --_count;
    if (tutText) tutText->SetText(releaseText);
  }
}

void Tutorial::Update() {
  const float now = Time::time();
  FireDue(now);
  if (Input::primaryHeld() && game && game->IsPlaying()) {
    if (_count == _deadlines.size()) {
      _head = (_head + 1) % _deadlines.size();
      --_count;
    }
    _deadlines[(_head + _count) % _deadlines.size()] = now + ReleaseDelay;
    ++_count;
  }
}

}  // namespace qm
