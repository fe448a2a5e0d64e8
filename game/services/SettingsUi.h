#pragma once
// The settings screen: the sound and music switches, the consent withdrawal
// and the social links. A link no browser could open is said on the log
// and, for a few seconds, on the screen.

#include <string>

#include "platform/core/Component.h"

namespace qm {

class ToggleController;
class SavedSettings;
class Text;

class SettingsUi : public Component {
 public:
  // Editor-set.
  ToggleController* soundToggle = nullptr;
  ToggleController* musicToggle = nullptr;
  SavedSettings* settings = nullptr;
  Text* linkMessage = nullptr;  // hidden until a link fails
  float linkMessageSeconds = 4.0f;
  static constexpr const char* LinkFailedText = "NO BROWSER COULD OPEN THE LINK";

  void OnToggleSound();
  void OnToggleMusic();
  void OnWithdrawConsent();
  void OnSocialLinkPressed(const std::string& link);

  void Start() override;
  void Update() override;

 private:
  float _messageUntil = -1;
};

}  // namespace qm
