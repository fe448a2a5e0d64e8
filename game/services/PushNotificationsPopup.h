#pragma once
// The prompt that asks whether to be told when the next chest is ready: it
// counts down to that chest while it shows.

#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"

namespace qm {

class SavedSettings;
class Text;

class PushNotificationsPopup : public Component {
 public:
  Text* countdown = nullptr;
  SavedSettings* settings = nullptr;

  void Update() override;
  // "NOW" once the chest is due, else the hours, minutes and seconds left ("05:42:07").
  static std::string CountdownText(const DateTime& now, const DateTime& next);
};

}  // namespace qm
