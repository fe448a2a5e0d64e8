/*
 * Keeps the switches and the stored settings in step. ShowStored copies settings to switches on
 * Start and on each enable, and the OnToggle handlers write back a switch's isOn, so they must run
 * after the switch has flipped. Update polls for a failed link and times the message.
 */
#include "game/services/SettingsUi.h"

#include "game/progress/SavedSettings.h"
#include "game/services/Notifications.h"
#include "game/services/ToggleController.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/services/ExternalLink.h"
#include "platform/ui/Text.h"

namespace qm {

void SettingsUi::Start() { ShowStored(); }

void SettingsUi::OnEnable() { ShowStored(); }

void SettingsUi::ShowStored() {
  if (!settings) return;
  // The settings hold mutes while the switch shows sound on, so the value is inverted here and
  // again in OnToggleSound.
  if (soundToggle) soundToggle->SetStatus(!settings->AudioMuteSfx());
  if (musicToggle) musicToggle->SetStatus(!settings->AudioMuteMusic());
  if (remindersToggle) remindersToggle->SetStatus(settings->NotificationsAllowed());
  if (ghostToggle) ghostToggle->SetStatus(settings->GhostEnabled());
  if (reduceMotionToggle) reduceMotionToggle->SetStatus(settings->ReduceMotion());
}

void SettingsUi::Update() {
  const std::string failure = ExternalLink::TakeFailure();
  if (!failure.empty()) {
    if (linkMessage) {
      linkMessage->SetText(linkFailedText);
      linkMessage->gameObject().SetActive(true);
      // A further failure restarts the countdown: shown at 10 with 4 seconds, the message goes at
      // the first update from 14 on.
      _messageUntil = scene().time().unscaledTime() + linkMessageSeconds;
    }
  }
  if (_messageUntil >= 0 && scene().time().unscaledTime() >= _messageUntil) {
    _messageUntil = -1;
    if (linkMessage) linkMessage->gameObject().SetActive(false);
  }
}

void SettingsUi::OnToggleSound() {
  if (settings && soundToggle) settings->SetAudioMuteSfx(!soundToggle->isOn);
}

void SettingsUi::OnToggleMusic() {
  if (settings && musicToggle) settings->SetAudioMuteMusic(!musicToggle->isOn);
}

void SettingsUi::OnToggleReminders() {
  if (!settings || !remindersToggle) return;
  const bool on = remindersToggle->isOn;
  // The choice is stored before the null check below, so it is kept even without a notifications
  // object.
  settings->SetNotificationsAllowed(on);
  if (!notifications) return;
  if (!on) {
    notifications->CancelAll();
  } else if (Clock::Now() < settings->NextDailyUnlockDateTime()) {
    // An unlock time already reached schedules nothing.
    notifications->ScheduleDailyRewardNotification(settings->NextDailyUnlockDateTime());
  }
}

void SettingsUi::OnToggleReduceMotion() {
  if (settings && reduceMotionToggle) settings->SetReduceMotion(reduceMotionToggle->isOn);
}

void SettingsUi::OnToggleGhost() {
  if (settings && ghostToggle) settings->SetGhostEnabled(ghostToggle->isOn);
}

void SettingsUi::OnWithdrawConsent() {
  if (settings) settings->SetGdprAccept(false);
}

void SettingsUi::OnSocialLinkPressed(const std::string& link) { ExternalLink::Open(link); }

}  // namespace qm
