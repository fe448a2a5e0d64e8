/*
 * Records quit requests, logging the first, and calls the pause listeners only when the state
 * changes.
 */
#include "platform/core/Application.h"

#include "platform/core/EngineLog.h"

namespace qm {

void Application::Quit() {
  if (!_quit) EngineLog::Info("Application quit requested");
  _quit = true;
}

void Application::SetPaused(bool paused) {
  if (paused == _paused) return;
  _paused = paused;
  for (auto& f : _pauseListeners) f(paused);
}

}  // namespace qm
