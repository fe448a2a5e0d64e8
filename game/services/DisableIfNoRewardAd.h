#pragma once
// Switches scene objects on and off by whether a rewarded ad can be shown
// and whether one is on screen, every frame.

#include <vector>

#include "platform/core/Component.h"

namespace qm {

class AdManager;

class DisableIfNoRewardAd : public Component {
 public:
  AdManager* adManager = nullptr;  // required
  std::vector<SceneObject*> enableIfRewardUnAvailable;
  std::vector<SceneObject*> disableIfRewardUnAvailable;
  std::vector<SceneObject*> enableIfAdPlaying;
  std::vector<SceneObject*> disableIfAdPlaying;
  std::vector<SceneObject*> disableIfAdNotPlaying;

  void Start() override;
  void Update() override;
};

}  // namespace qm
