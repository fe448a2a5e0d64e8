#include "game/services/SettingsUi.h"

#include "game/progress/SavedSettings.h"
#include "game/services/ToggleController.h"
#include "platform/services/ExternalLink.h"

namespace qm {

void SettingsUi::Start() {
  if (!settings) return;
  if (soundToggle) soundToggle->SetStatus(!settings->AudioMuteSfx());
  if (musicToggle) musicToggle->SetStatus(!settings->AudioMuteMusic());
}

void SettingsUi::OnToggleSound() {
  if (settings && soundToggle) settings->SetAudioMuteSfx(!soundToggle->isOn);
}

void SettingsUi::OnToggleMusic() {
  if (settings && musicToggle) settings->SetAudioMuteMusic(!musicToggle->isOn);
}

void SettingsUi::OnWithdrawConsent() {
  if (settings) settings->SetGdprAccept(false);
}

void SettingsUi::OnSocialLinkPressed(const std::string& link) { ExternalLink::Open(link); }

}  // namespace qm
