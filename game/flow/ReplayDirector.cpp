/*
 * Drives a replay as a small stage machine advanced by Update: arrange the course, pass through
 * the missions menu if the record is a mission, wait for the screen flow to take a press, arm the
 * tape, then watch the run. The tape's run-ended callback and every failure meet in End, which
 * reports once through onDone. Start hands the record to the tape before any stage runs.
 */
#include "game/flow/ReplayDirector.h"

#include <cstdio>

#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/RunTape.h"
#include "game/level/Level.h"
#include "game/player/PlayerController2D.h"
#include "game/progress/SavedSettings.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"

namespace qm {
namespace {

// `text` as a JSON string: the reason may hold a record's own texts (its
// pack's name), and the summary line stays one valid line whatever they hold.
std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace

void ReplayDirector::Start() {
  Require(game, "game");
  Require(gameState, "gameState");
  Require(tape, "tape");
  Require(settings, "settings");
  Require(player, "player");
  tape->Replay(record);
  tape->onRunEnded = [this](const RunRecord& made, const RunPath&) {
    const bool same = made.distanceCm == record.distanceCm && made.diamonds == record.diamonds &&
                      made.end == record.end && made.steps == record.steps;
    std::string line = made.ResultJson();
    // Drops the closing brace so that more fields can be appended to the same object; this relies
    // on ResultJson ending in one.
    line.pop_back();
    line += ",\"recorded\":" + record.ResultJson() + ",\"same\":" + (same ? "true" : "false") + "}";
    End(same, line);
  };
}

void ReplayDirector::Arrange() {
  if (!record.backpack.empty()) {
    // An unknown pack ends the replay before anything is unlocked or worn.
    if (!settings->BackpackById(record.backpack)) {
      Fail("the record's pack '" + record.backpack + "' is not in this game's catalogue");
      return;
    }
    settings->UnlockAsset(record.backpack);
    settings->SetCurrentBackpack(record.backpack);
    game->OnAvatarChanged();
  }
  if (record.mode == LevelMode::MainMode) {
    game->ResetGame(game->defsMainGame);
    if (game->defsMainGame) game->defsMainGame->UseRunSeed(record.seed);
    _stage = Stage::WaitForPlay;
  } else {
    // A mission is started from the missions menu, as a player starts one.
    settings->UseMissionSeed(record.seed);
    gameState->GoToDailyMissions();
    _stage = Stage::ToMission;
  }
}

bool ReplayDirector::Ready(int state) {
  if (static_cast<int>(gameState->UiState()) == state && gameState->uiInteractionEnabled()) {
    // Each wait gets its own full allowance, since success clears the count.
    _waited = 0;
    return true;
  }
  // Unscaled time keeps the limit running even if the time scale is zero.
  if ((_waited += scene().time().unscaledDeltaTime()) > kReadyWithin)
    Fail("the game was not ready for the run's press within 30 seconds");
  return false;
}

void ReplayDirector::Update() {
  switch (_stage) {
    case Stage::Arrange: Arrange(); break;
    case Stage::ToMission:
      if (Ready(static_cast<int>(GameStateManager::State::DailyMissions))) {
        game->StartMission(record.mode);
        _stage = Stage::WaitForPlay;
      }
      break;
    case Stage::WaitForPlay: {
      const auto want =
          record.mode == LevelMode::MainMode ? GameStateManager::State::Main : GameStateManager::State::StartMission;
      if (Ready(static_cast<int>(want))) {
        tape->ArmReplay();
        _stage = Stage::Running;
      }
      break;
    }
    case Stage::Running:
      if (!tape->recording() && !done()) {
        // Armed, the next step's press starts the run; a frame may hold no step.
        if (++_armedFor > 10) Fail("the game did not start the run on the record's press");
      } else if (tape->stepInRun() > record.steps + kOverrunSteps) {
        // For a record of 1200 steps the limit is 4200, so step 4201 calls the replay off.
        Fail("the run went on " + std::to_string(kOverrunSteps) + " steps past where the record ended");
      }
      break;
    case Stage::Done: break;
  }
}

void ReplayDirector::End(bool same, const std::string& line) {
  // The first outcome wins: a run that ends after a failure reports nothing more. The stage is set
  // before onDone is called, so a nested call returns here too.
  if (_stage == Stage::Done) return;
  _stage = Stage::Done;
  if (onDone) onDone(same, line);
}

void ReplayDirector::Fail(const std::string& why) {
  EngineLog::Error("replay: " + why);
  End(false, "{\"error\":" + JsonText(why) + "}");
}

}  // namespace qm
