#pragma once
// Chooses the music's section from the game's state: the menus' section on
// every screen but the run, and in a run the section of the distance
// reached, so the music rises as the run goes on. The music itself moves at
// its next bar line (MusicStream); this only says where to.

#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace qm {

class GameController;
struct MusicCue;

class MusicDirector : public Component {
 public:
  static constexpr int kMenus = 0;

  GameController* game = nullptr;
  std::shared_ptr<MusicCue> cue;
  // Metres from which each of the run's sections plays (sections 1, 2, ...).
  std::vector<float> runFrom;

  // The section for a state: the menus' when no run is under way.
  static int SectionFor(bool running, float metres, const std::vector<float>& runFrom);
  // The section asked for last.
  int wanted() const { return _wanted; }

  void Start() override;
  void Update() override;

 private:
  void Choose();
  int _wanted = -1;
};

}  // namespace qm
