/*
 * Polls focus and input each frame and toggles between two states. Pause stops time and sound and
 * shows the panel; Resume undoes each of these. Both use the player's input flags to decide what
 * the resuming press may do.
 */
#include "game/flow/RunPause.h"

#include "game/flow/GameController.h"
#include "game/player/FixedUpdateInputFlags.h"
#include "game/player/PlayerController2D.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace qm {

void RunPause::Update() {
  const bool away = !Application::focused() || Application::paused();
  if (!_paused) {
    // Away, or asked for (a pad's Start, a pad unplugged).
    if ((away || Input::pauseRequested() || Input::padStartPressed()) && game && game->IsPlaying()) Pause();
    // Returning here keeps the Start press that paused the run from resuming it in the same frame.
    return;
  }
  // Nothing resumes the run until the application is back in front.
  if (away) return;
  if (Input::padStartPressed()) {
    Resume();
    return;
  }
  for (const PointerEvent& e : Input::events())
    if (e.type == PointerEvent::Type::Down) {
      Resume();
      return;
    }
}

FixedUpdateInputFlags* RunPause::Flags() const { return game && game->player ? game->player->inputFlags : nullptr; }

void RunPause::Pause() {
  _paused = true;
  // On the rope, the press that resumes goes on holding it; in flight it
  // only resumes, and fires nothing.
  FixedUpdateInputFlags* flags = Flags();
  _heldAtPause = flags && flags->HeldMb0();
  scene().time().SetTimeScale(0);
  // Sound that was already paused is left alone, and _pausedSound stays false so that Resume
  // doesn't switch it on.
  if (!AudioListener::pause()) {
    AudioListener::SetPause(true);
    _pausedSound = true;
  }
  if (panel) panel->SetActive(true);
  EngineLog::Info("run paused");
}

void RunPause::Resume() {
  _paused = false;
  if (FixedUpdateInputFlags* flags = Flags(); flags && !_heldAtPause) flags->IgnoreUntilReleased();
  scene().time().SetTimeScale(1);
  if (_pausedSound) AudioListener::SetPause(false);
  _pausedSound = false;
  if (panel) panel->SetActive(false);
  EngineLog::Info("run resumed");
}

// Once disabled, Update could no longer resume, and time would stay stopped.
void RunPause::OnDisable() {
  if (_paused) Resume();
}

}  // namespace qm
