#include "game/flow/RunPause.h"

#include "game/flow/GameController.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace qm {

void RunPause::Update() {
  const bool away = !Application::focused() || Application::paused();
  if (!_paused) {
    if (away && game && game->IsPlaying()) Pause();
    return;
  }
  if (away) return;
  for (const PointerEvent& e : Input::events())
    if (e.type == PointerEvent::Type::Down) {
      Resume();
      return;
    }
}

void RunPause::Pause() {
  _paused = true;
  Time::SetTimeScale(0);
  if (!AudioListener::pause()) {
    AudioListener::SetPause(true);
    _pausedSound = true;
  }
  if (panel) panel->SetActive(true);
  EngineLog::Info("run paused");
}

void RunPause::Resume() {
  _paused = false;
  Time::SetTimeScale(1);
  if (_pausedSound) AudioListener::SetPause(false);
  _pausedSound = false;
  if (panel) panel->SetActive(false);
  EngineLog::Info("run resumed");
}

void RunPause::OnDisable() {
  if (_paused) Resume();
}

}  // namespace qm
