#include "platform/core/Application.h"

#include "platform/core/EngineLog.h"

namespace qm {

void Application::Quit() {
  if (!_quit) EngineLog::Info("Application quit requested");
  _quit = true;
}

}  // namespace qm
