/*
 * Polls the ad network every frame and mirrors the ad on a panel, with a countdown to its reward.
 * The close button only asks the manager to close the ad; the panel goes when a later Update finds
 * none showing.
 */
#include "game/services/AdCard.h"
#include "game/GameTexts.h"

#include <cmath>
#include <cstdio>

#include "game/services/AdManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/Text.h"

namespace qm {

void AdCard::Start() {
  Require(adManager, "adManager");
  Require(panel, "panel");
  if (!network) network = adManager->network;
  Require(network, "network");
  panel->SetActive(false);
  // Kept before a test ad can overwrite the label, so the next paid ad gets it back.
  if (label) _paidLabel = label->text;
}

void AdCard::OnCloseClicked() { adManager->CloseShownAd(); }

void AdCard::Update() {
  LocalAdNetwork::Showing s;
  const bool on = network->showing(s);
  if (!on) {
    if (_shownAd) panel->SetActive(false);
    _shownAd = 0;
    return;
  }
  if (s.ad != _shownAd) {
    _shownAd = s.ad;
    // No countdown gives -1, so a new ad's text is written even if it starts on the second the
    // last one stopped at.
    _lastSecond = -1;
    panel->SetActive(true);
    if (sponsorText && !sponsors.empty()) sponsorText->SetText(sponsors[static_cast<size_t>(s.ad) % sponsors.size()]);
    if (label) label->SetText(s.testAd && !testAdLabel.empty() ? testAdLabel : _paidLabel);
  }
  // The countdown changes once a second: its text is rebuilt only then.
  const int left = s.rewardEarned ? 0 : static_cast<int>(std::ceil(s.endsAt - s.now));
  // Seconds are rounded up, so 4.2 left reads 5 and the reward text waits for 0.
  if (left != _lastSecond && countdownText) {
    _lastSecond = left;
    const GameTexts& t = GameTexts::Or(texts);
    countdownText->SetText(left > 0 ? GameTexts::Fill(t.rewardIn, std::to_string(left)) : t.rewardEarned);
  }
}

}  // namespace qm
