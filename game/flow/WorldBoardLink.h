#pragma once
// What ties a run to the world board: an endless course is laid on the seed
// of a ticket the board signed (the next run's, taken when the course is
// reset, or while the player still waits at the start), and a run on such a
// course that is kept as the new best is queued for the board with its
// ticket. Runs on a course of the session's own seed rank locally only.

#include <optional>

#include "platform/core/Component.h"
#include "platform/services/WorldBoard.h"

namespace qm {

class GameController;
class Level;
class RunTape;
class SavedSettings;

class WorldBoardLink : public Component {
 public:
  WorldBoard* board = nullptr;  // required
  GameController* game = nullptr;
  Level* endless = nullptr;
  RunTape* tape = nullptr;
  SavedSettings* settings = nullptr;  // optional: the outfit worn goes with a run

  void Start() override;
  void Update() override;

 private:
  std::optional<WorldBoard::Ticket> _ticket;
};

}  // namespace qm
