#pragma once
// The settings screen: the sound, music, reminders, mission ghost and
// reduce-motion switches, the consent
// withdrawal and the social links. The reminders switch is the same
// permission as the answer to the reminders prompt: on, the next chest is
// reminded at once (the missions at the next reset); off, every scheduled
// reminder is cancelled. A link no browser could open is said on the log
// and, for a few seconds, on the screen.

#include <string>

#include "platform/core/Component.h"

namespace qm {

class Notifications;
class ToggleController;
class SavedSettings;
class Text;

class SettingsUi : public Component {
 public:
  // Editor-set.
  ToggleController* soundToggle = nullptr;
  ToggleController* musicToggle = nullptr;
  ToggleController* remindersToggle = nullptr;
  ToggleController* ghostToggle = nullptr;
  ToggleController* reduceMotionToggle = nullptr;
  SavedSettings* settings = nullptr;
  Notifications* notifications = nullptr;
  Text* linkMessage = nullptr;  // hidden until a link fails
  float linkMessageSeconds = 4.0f;
  std::string linkFailedText;  // said when no browser could open a link

  void OnToggleSound();
  void OnToggleMusic();
  void OnToggleReminders();
  void OnToggleGhost();
  void OnToggleReduceMotion();
  void OnWithdrawConsent();
  void OnSocialLinkPressed(const std::string& link);

  void Start() override;
  // The switches show the stored state each time the screen opens (the
  // prompt may have answered for reminders since).
  void OnEnable() override;
  void Update() override;

 private:
  void ShowStored();
  float _messageUntil = -1;
};

}  // namespace qm
