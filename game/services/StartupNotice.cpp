/*
 * Shows a text box until a deadline. Start and Show fill and open the panel and set _until; Update
 * keeps it placed and closes it when unscaled time gets there. A negative _until means nothing is
 * showing.
 */
#include "game/services/StartupNotice.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/StartupProblems.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace qm {

void StartupNotice::Start() {
  if (!showsStartupProblems || !StartupProblems::Any()) return;
  std::string text;
  for (const std::string& m : StartupProblems::All()) text += (text.empty() ? "" : "\n") + m;
  if (message) message->SetText(text);
  if (panel) panel->SetActive(true);
  _until = scene().time().unscaledTime() + seconds;
  // Cleared once shown, so a later Start does not repeat the same problems.
  StartupProblems::Clear();
}

void StartupNotice::PlacePanel() {
  auto* rect = panel && clearOf ? panel->GetComponent<RectTransform>() : nullptr;
  if (!rect) return;
  // The layout's place is read once, before the first move; read later, it could be clearPlace
  // itself.
  if (!_homeKnown) {
    _home = {rect->anchorMin, rect->pivot, rect->anchoredPosition};
    _homeKnown = true;
  }
  const Place& p = clearOf->activeInHierarchy() ? clearPlace : _home;
  rect->anchorMin = rect->anchorMax = p.anchor;
  rect->pivot = p.pivot;
  rect->anchoredPosition = p.position;
}

void StartupNotice::Show(const std::string& text) {
  if (message) message->SetText(text);
  PlacePanel();
  if (panel) panel->SetActive(true);
  _until = scene().time().unscaledTime() + seconds;
}

void StartupNotice::Update() {
  if (_until < 0) return;
  // The screen may change under the box.
  PlacePanel();
  if (scene().time().unscaledTime() < _until) return;
  _until = -1;
  if (panel) panel->SetActive(false);
}

}  // namespace qm
