#include "game/flow/WorldBoardLink.h"

#include "game/flow/GameController.h"
#include "game/flow/RunTape.h"
#include "game/level/Level.h"
#include "game/progress/Log.h"
#include "game/progress/SavedSettings.h"

namespace qm {

void WorldBoardLink::Start() {
  Require(board, "board");
  Require(game, "game");
  Require(endless, "endless");
  Require(tape, "tape");
  // A run queued before a stop that came before it was kept as the best.
  for (const std::string& bytes : board->QueuedRecords()) {
    std::string error;
    if (auto r = RunRecord::Decode(bytes, error)) tape->KeepIfBest(*r, "a run queued for the world board");
  }
  endless->runSeedSource = [this]() -> std::optional<int32_t> {
    _ticket = board->TakeTicket();
    if (!_ticket) return std::nullopt;
    return _ticket->seed;
  };
  tape->onNewBest = [this](const RunRecord& r) {
    if (!_ticket || r.mode != LevelMode::MainMode || r.seed != _ticket->seed) return;
    std::string error;
    const std::string outfit = settings ? settings->CurrentCostume() : std::string();
    if (!board->Queue(*_ticket, r.Encode(), error, outfit))
      Log::warn("world board: the new best is not queued: " + error);
    _ticket.reset();
  };
}

void WorldBoardLink::Update() {
  // The first course of a session is laid before any ticket can be here:
  // it is laid again on one while the player has not yet pressed.
  if (_ticket || game->IsPlaying() || game->currentLevel() != endless || tape->recording() || game->IsGameOver())
    return;
  if (std::optional<WorldBoard::Ticket> t = board->TakeTicket()) {
    _ticket = t;
    endless->UseRunSeed(t->seed);
  }
}

}  // namespace qm
