#pragma once
// The hint of the hold-and-release tutorial: "HOLD TO SWING" until the player
// holds the screen during a run, and half a second later "RELEASE TO DROP".
// When the hint shows is the screen flow's business.

#include <array>
#include <string>

#include "platform/core/Component.h"

namespace qm {

class WorldText;
class GameController;

class Tutorial : public Component {
 public:
  static constexpr float ReleaseDelay = 0.5f;

  // Editor-set.
  WorldText* tutText = nullptr;  // stands in the world, near the start
  std::string holdText;          // the hint before the hold
  std::string releaseText;       // and after it
  GameController* game = nullptr;
  // The most of the view's width the hint may take.
  float fitShare = 0.88f;

  void ResetTutorial(GameController* gameCon);

  void Update() override;
  // The waits end with the hint's object, as routines of a component do.
  void OnDisable() override { _count = 0; }

 private:
  // Every held frame of a run starts its own half-second wait, as the hint
  // was designed; the waits are kept here as deadlines so that holding the
  // screen costs no allocation per frame. A full ring drops the oldest wait,
  // whose effect the newer ones repeat.
  void FireDue(float now);
  void FitToView();
  float _fullSize = 0;
  std::array<float, 128> _deadlines{};
  size_t _head = 0, _count = 0;
};

}  // namespace qm
