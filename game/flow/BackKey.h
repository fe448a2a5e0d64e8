#pragma once
// Escape does what a phone's back button does, first match wins: it ends a
// WATCH, answers NO to an open "QUIT?", closes an ad on screen, closes the board, asks
// "QUIT?" on the main screen and on the consent screen, and otherwise goes back a screen.

#include <cstdint>

#include "platform/core/Component.h"

namespace qm {

class AdManager;
class GameStateManager;
class LeaderboardManager;
class RunWatch;
class SceneObject;

class BackKey : public Component {
 public:
  static constexpr int32_t kEscapeKey = 27;  // the desktop's back button

  // Editor-set.
  GameStateManager* gameState = nullptr;
  AdManager* ads = nullptr;
  LeaderboardManager* leaderboard = nullptr;
  SceneObject* quitPanel = nullptr;
  RunWatch* watch = nullptr;

  void Update() override;
  // One press of back, as Update does when Escape is pressed.
  void Back();
};

}  // namespace qm
