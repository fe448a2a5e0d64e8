#include "game/services/StartupNotice.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/StartupProblems.h"
#include "platform/ui/Text.h"

namespace qm {

void StartupNotice::Start() {
  if (!showsStartupProblems || !StartupProblems::Any()) return;
  std::string text;
  for (const std::string& m : StartupProblems::All()) text += (text.empty() ? "" : "\n") + m;
  if (message) message->SetText(text);
  if (panel) panel->SetActive(true);
  _until = scene().time().unscaledTime() + seconds;
  StartupProblems::Clear();
}

void StartupNotice::Show(const std::string& text) {
  if (message) message->SetText(text);
  if (panel) panel->SetActive(true);
  _until = scene().time().unscaledTime() + seconds;
}

void StartupNotice::Update() {
  if (_until < 0 || scene().time().unscaledTime() < _until) return;
  _until = -1;
  if (panel) panel->SetActive(false);
}

}  // namespace qm
