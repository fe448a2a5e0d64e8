#include "game/flow/Tutorial.h"

#include <algorithm>
#include <cmath>
#include "game/flow/GameController.h"

#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldText.h"

namespace qm {

void Tutorial::ResetTutorial(GameController* gameCon) {
  game = gameCon;
  // Waits left from a run that was left while held would otherwise put
  // "RELEASE TO DROP" over the fresh hint half a second later.
  _count = 0;
  if (tutText) tutText->SetText(holdText);
}

void Tutorial::FireDue(float now) {
  while (_count > 0 && _deadlines[_head] <= now) {
    _head = (_head + 1) % _deadlines.size();
    --_count;
    if (tutText) tutText->SetText(releaseText);
  }
}

void Tutorial::FitToView() {
  if (!tutText) return;
  if (_fullSize <= 0) _fullSize = tutText->fontSize;
  const Camera* cam = Camera::main(scene());
  Transform* holder = tutText->transform().parent();
  if (!cam || !holder) return;
  // The view's width at the hint's depth: on a narrow window the hint
  // shrinks to stay whole, and it slides along its line to stay on screen.
  const Transform& eye = cam->transform();
  const Vector3 home = eye.InverseTransformPoint(holder->position());
  if (home.z <= 0) return;
  const float viewWidth = 2.0f * home.z * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad) * cam->aspect();
  tutText->fontSize = _fullSize;
  const float width = tutText->size().x;
  if (width > viewWidth * fitShare) tutText->fontSize = _fullSize * viewWidth * fitShare / width;
  const float reach = std::max(0.0f, (viewWidth * fitShare - tutText->size().x) * 0.5f);
  const float x = std::clamp(home.x, -reach, reach);
  const Vector3 at = eye.TransformPoint({x, home.y, home.z});
  // Set only when it moves: a set placement counts as a change for the
  // renderer and the trace.
  if ((at - tutText->transform().position()).sqrMagnitude() > 1e-10f) tutText->transform().SetPosition(at);
}

void Tutorial::Update() {
  const float now = scene().time().time();
  FireDue(now);
  FitToView();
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
