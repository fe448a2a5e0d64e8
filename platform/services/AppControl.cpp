/*
 * Passes the quit request and the development-build question on to Application, noting a quit in
 * the log.
 */
#include "platform/services/AppControl.h"

#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"

namespace qm {

void AppControl::Quit() {
  EngineLog::Info("Quit requested");
  Application::Quit();
}

bool AppControl::isDevelopmentBuild() { return Application::isDevelopmentBuild(); }

}  // namespace qm
