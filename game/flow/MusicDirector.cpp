/*
 * Turns run state and scaled distance into a section number each frame, and writes it to the
 * shared cue only when it changes.
 */
#include "game/flow/MusicDirector.h"

#include <cmath>
#include <string>

#include "game/flow/GameController.h"
#include "platform/audio/MusicMix.h"
#include "platform/core/EngineLog.h"

namespace qm {

int MusicDirector::SectionFor(bool running, float metres, const std::vector<float>& runFrom) {
  if (!running || runFrom.empty()) return kMenus;
  // With runFrom {0, 300, 800}, 450 m stops at index 1 and gives section 2. The first entry is not
  // compared, so section 1 also covers anything below it.
  size_t s = 0;
  while (s + 1 < runFrom.size() && metres >= runFrom[s + 1]) ++s;
  return 1 + static_cast<int>(s);
}

void MusicDirector::Start() { Choose(); }

void MusicDirector::Update() { Choose(); }

void MusicDirector::Choose() {
  if (!game || !cue) return;
  const bool running = game->IsPlaying();
  const float metres = running ? game->DistanceTraveled() * game->DistanceScale() : 0.0f;
  const int s = SectionFor(running, metres, runFrom);
  if (s == _wanted) return;
  _wanted = s;
  cue->wanted.store(s, std::memory_order_relaxed);
  // The log says what a player hears next: headless runs and tests read it.
  if (s == kMenus)
    EngineLog::Info("music: menus");
  else
    EngineLog::Info("music: run " + std::to_string(s) + " at " + std::to_string(static_cast<int>(std::floor(metres))) +
                    " m");
}

}  // namespace qm
