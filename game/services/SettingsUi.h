#pragma once
// The settings screen: the sound and music switches, the consent withdrawal
// and the social links.

#include <string>

#include "platform/core/Component.h"

namespace qm {

class ToggleController;
class SavedSettings;

class SettingsUi : public Component {
 public:
  // Editor-set.
  ToggleController* soundToggle = nullptr;
  ToggleController* musicToggle = nullptr;
  SavedSettings* settings = nullptr;

  void OnToggleSound();
  void OnToggleMusic();
  void OnWithdrawConsent();
  void OnSocialLinkPressed(const std::string& link);

  void Start() override;
};

}  // namespace qm
