#pragma once
// The rewarded ad itself, in the window: a sponsor card over everything with
// a countdown of the ad's length and a close button (closing before the
// countdown has run gives no reward). Shown while the network shows an ad; a
// test ad says so in its heading.

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace qm {

struct GameTexts;

class AdManager;
class LocalAdNetwork;
class Text;

class AdCard : public Component {
 public:
  const GameTexts* texts = nullptr;  // its countdown's words
  // Editor-set.
  AdManager* adManager = nullptr;     // required
  LocalAdNetwork* network = nullptr;  // the ad manager's unless given
  SceneObject* panel = nullptr;       // required
  Text* sponsorText = nullptr;
  Text* countdownText = nullptr;
  std::vector<std::string> sponsors;
  // The card's heading: its layout text for a paid ad, testAdLabel for a
  // test ad (served to a request that named a test device).
  Text* label = nullptr;
  std::string testAdLabel;

  // The close button.
  void OnCloseClicked();
  bool shown() const { return _shownAd != 0; }

  void Start() override;
  void Update() override;

 private:
  int _shownAd = 0;
  int _lastSecond = -1;
  std::string _paidLabel;
};

}  // namespace qm
