#pragma once
// Plays one run record on the game as it stands: the record's pack is worn,
// its course is laid (the run's own seed, or the mission of its day), and
// once the game would take a press the tape puts the record's input in
// place of the player's. When the run ends it says what the run ended with,
// and whether that is what the record says.

#include <functional>
#include <string>

#include "game/records/RunRecord.h"
#include "platform/core/Component.h"

namespace qm {

class GameController;
class GameStateManager;
class PlayerController2D;
class RunTape;
class SavedSettings;

class ReplayDirector : public Component {
 public:
  // Editor-set (all required).
  GameController* game = nullptr;
  GameStateManager* gameState = nullptr;
  RunTape* tape = nullptr;
  SavedSettings* settings = nullptr;
  PlayerController2D* player = nullptr;
  RunRecord record;
  // Heard once: whether the replay ended as the record did, and one line of
  // JSON with the replay's figures and the record's.
  std::function<void(bool same, const std::string& line)> onDone;

  // How long the game may take to be ready for the press, in seconds.
  static constexpr float kReadyWithin = 30.0f;
  // How far past the record's end a replay may run before it is called off.
  static constexpr uint32_t kOverrunSteps = 50 * 60;

  void Start() override;
  void Update() override;
  bool done() const { return _stage == Stage::Done; }

 private:
  enum class Stage { Arrange, ToMission, WaitForPlay, Running, Done };
  void Arrange();
  // Whether the screen flow is in `state` and takes presses; calls the
  // replay off when it has not come to be in time.
  bool Ready(int state);
  void End(bool same, const std::string& line);
  void Fail(const std::string& why);

  Stage _stage = Stage::Arrange;
  float _waited = 0;
  int _armedFor = 0;
};

}  // namespace qm
