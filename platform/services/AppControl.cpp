/*
 * Passes app-wide requests on to the preference store, the notifications and the application, and
 * logs the erase and quit requests.
 */
#include "platform/services/AppControl.h"

#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/LocalNotifications.h"

namespace qm {

bool AppControl::EraseAllPreferences() {
  // The result is kept for later: notifications are cancelled even when erasing failed, and only
  // the store's outcome is returned.
  bool ok = PreferenceStore::Shared().DeleteAll();
  // The notifications the erased save had asked for go with it.
  LocalNotifications::Shared().CancelAll();
  if (ok)
    EngineLog::Warning("Every stored preference was erased");
  else
    EngineLog::Error("Could not erase the stored preferences");
  return ok;
}

void AppControl::Quit() {
  EngineLog::Info("Quit requested");
  Application::Quit();
}

bool AppControl::isDevelopmentBuild() { return Application::isDevelopmentBuild(); }

}  // namespace qm
