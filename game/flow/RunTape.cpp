/*
 * Turns a run into a record of held-state changes, counted in fixed steps, with a path point for
 * each step along the way, and puts such a record back as input when replaying. Within a fixed
 * step OnSample has to come before FixedUpdate: the first leaves the held state in _sample, the
 * second advances _step and compares that state with _held. Begin resets the recording, Finish
 * seals it, and Keep decides what goes to disk. Start repeats the best-run check on the last run
 * kept.
 */
#include "game/flow/RunTape.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "game/ExecutionOrder.h"
#include "game/flow/GameController.h"
#include "game/level/Level.h"
#include "game/player/PlayerController2D.h"
#include "game/player/Puppet.h"
#include "game/progress/SavedSettings.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"

namespace qm {

namespace {

// Built by appends: GCC 12's restrict warning misfires on chains of +.
std::string MissionStem(LevelMode mode, int32_t seed) {
  // DropOtherDays relies on this shape: the fixed prefix, then the mode, then the seed between a
  // dash and the extension's dot. Change one and the other must follow.
  std::string s = "mission-";
  s += ModeName(mode);
  s += '-';
  s += std::to_string(seed);
  return s;
}

}  // namespace

std::string RunTape::MissionFile(LevelMode mode, int32_t seed) { return MissionStem(mode, seed) + ".qmrun"; }
std::string RunTape::MissionPathFile(LevelMode mode, int32_t seed) { return MissionStem(mode, seed) + ".qmpath"; }

int RunTape::executionOrder() const { return ExecutionOrder::RunTape; }

void RunTape::Start() {
  Require(game, "game");
  Require(player, "player");
  Require(settings, "settings");
  // A stop after the last run was kept and before the best was: the last run is the best.
  if (!folder.empty()) {
    std::string error;
    if (auto last = RunRecord::Load(In(LastFile()), error)) KeepIfBest(*last, "the last run");
  }
}

bool RunTape::KeepIfBest(const RunRecord& r, const std::string& what) {
  if (folder.empty() || r.mode != LevelMode::MainMode) return false;
  const auto best = BestRecord();
  // A tie keeps the older record, so the check at Start writes and logs nothing when the last run
  // already is the best.
  if (best && r.distanceCm <= best->distanceCm) return false;
  std::string error;
  if (!r.Save(In(BestFile()), error)) {
    EngineLog::Warning("the best run is not kept: " + error);
    return false;
  }
  EngineLog::Warning(what + " (" + std::to_string(r.distanceCm / 100) + " m) beats the best run kept: the game " +
                     "stopped before keeping it; it is kept as the best run now");
  return true;
}

void RunTape::Replay(const RunRecord& record) {
  _replay = record;
  _armed = false;
}

bool RunTape::OnSample(bool live) {
  if (_replay) {
    // Until armed the replay holds nothing; then the record's own input,
    // read on from where the last step left it.
    if (_recording) {
      // FixedUpdate has not counted this step yet, so the coming one is _step + 1. With changes
      // {0, 5, 9}, the call made while _step is 4 flips to released, and FixedUpdate then logs
      // that release at step 5, as in the record.
      const uint32_t step = _step + 1;
      while (_replayNext < _replay->changes.size() && _replay->changes[_replayNext] <= step) {
        _replayHeld = !_replayHeld;
        ++_replayNext;
      }
      live = _replayHeld;
    } else {
      live = _armed;
    }
  }
  _sample = live;
  return live;
}

void RunTape::FixedUpdate() {
  const bool playing = game->IsPlaying();
  if (!_recording) {
    // Only the change from not playing to playing begins a run. If the game still counts as
    // playing after a run has ended, _wasPlaying keeps a second recording from starting.
    if (playing && !_wasPlaying) Begin();
  } else {
    ++_step;
    // Only flips are stored, so presses and releases alternate: changes {0, 5, 9} mean held for
    // steps 0 to 4, free for 5 to 8 and held again from 9.
    if (_sample != _held) {
      _run.changes.push_back(_step);
      _held = _sample;
    }
    RunRecord::End how;
    // The ending is tested before the reasons to discard, so a run that ends on the very step play
    // stops, or on step kMaxSteps, still gets its record.
    if (Ended(how)) {
      Finish(how);
    } else if (!playing || _step >= RunRecord::kMaxSteps) {
      // Left with back (or longer than any record holds): no record.
      _recording = false;
    }
  }
  // Begin's own step adds point 0 here, while the step that ends a run adds none, as Finish has
  // cleared _recording: a run of 900 steps has 900 points, for steps 0 to 899.
  if (_recording) {
    RunPath::Point p;
    const Vector3 at = player->transform().position();
    p.x = at.x;
    p.y = at.y;
    p.angle = player->puppet ? player->puppet->currentAngle() : 0.0f;
    p.rope = player->ropeTriggered();
    p.hookX = player->hookedTo().x;
    p.hookY = player->hookedTo().y;
    p.stretch = player->ropeStretchAmount();
    _path.points.push_back(p);
  }
  _wasPlaying = playing;
}

void RunTape::Begin() {
  _recording = true;
  _step = 0;
  // The run is taken to start on a press, whatever _sample says; if the hold is already gone by
  // step 1, a release is logged there.
  _held = true;
  _run = RunRecord{};
  _run.gameVersion = gameVersion;
  _run.data = dataFingerprint;
  _run.mode = game->LevelMode();
  _run.seed = game->currentLevel() ? game->currentLevel()->CourseSeed() : 0;
  _run.backpack = settings->CurrentBackpack();
  _run.changes = {0};
  _replayHeld = true;  // the record's first change is the press at step 0
  _replayNext = 1;
  _path.points.clear();
  _path.points.reserve(4096);
}

// Being teleported out wins over being dead, and `how` is written only when the result is true.
// Every death other than drowning is filed as electrocution.
bool RunTape::Ended(RunRecord::End& how) const {
  if (player->teleportedOut) {
    how = RunRecord::End::Finished;
    return true;
  }
  if (!player->IsDead()) return false;
  how = player->lastDeathReason() == PlayerController2D::DeathReason::Drowned ? RunRecord::End::Drowned
                                                                              : RunRecord::End::Electrocuted;
  return true;
}

void RunTape::Finish(RunRecord::End how) {
  _recording = false;
  _run.steps = _step;
  const float units = how == RunRecord::End::Finished ? player->DistanceTraveled() : player->distanceAtDeath();
  // Whole centimetres, never below zero: 12.344 units at a scale of 1 become 1234.
  _run.distanceCm =
      static_cast<uint32_t>(std::lround(std::max(0.0, static_cast<double>(units) * game->distanceScale * 100.0)));
  _run.diamonds = static_cast<uint32_t>(std::max(0, game->diamondsThisGame));
  _run.end = how;
  // Set before the callbacks below, so that a listener can already read this run from lastRun and
  // lastPath.
  _last = _run;
  _lastPath = _path;
  // A replay still reaches lastRun and onRunEnded, but it writes no files and cannot become a
  // best.
  if (!_replay) Keep(_run, _path);
  if (onRunEnded) onRunEnded(_run, _path);
}

// Reads the file anew on each call. Callers take an empty result as no best yet, so any endless
// run then counts as an improvement.
std::optional<RunRecord> RunTape::BestRecord() {
  if (folder.empty()) return std::nullopt;
  std::string error;
  auto r = RunRecord::Load(In(BestFile()), error);
  if (!error.empty()) EngineLog::Warning("the best run's record: " + error);
  return r;
}

std::optional<RunRecord> RunTape::BestMissionRecord(LevelMode mode, int32_t seed) {
  if (folder.empty()) return std::nullopt;
  std::string error;
  auto r = RunRecord::Load(In(MissionFile(mode, seed)), error);
  if (!error.empty()) EngineLog::Warning("the day's best mission record: " + error);
  return r;
}

const RunPath* RunTape::BestMissionPath(LevelMode mode, int32_t seed) {
  if (folder.empty()) return nullptr;
  const std::string file = MissionPathFile(mode, seed);
  // A failed load is remembered under its file name too, so repeated calls for a mission without a
  // path do not go back to the disk. The returned pointer leads into _cachedPath, whose content a
  // call for another mission replaces.
  if (file != _cachedPathFile) {
    _cachedPathFile = file;
    std::string error;
    _cachedPath = RunPath::Load(In(file), error);
    if (!error.empty()) EngineLog::Warning("the day's best mission path: " + error);
  }
  return _cachedPath ? &*_cachedPath : nullptr;
}

void RunTape::Keep(const RunRecord& r, const RunPath& p) {
  if (folder.empty()) return;
  std::string error;
  // Without the folder nothing below runs, onNewBest included.
  if (!Files::MakePrivateFolder(folder, error)) {
    EngineLog::Warning("runs are not kept: " + error);
    return;
  }
  if (r.mode == LevelMode::MainMode) {
    const auto best = BestRecord();
    const bool newBest = !best || r.distanceCm > best->distanceCm;
    // The board's queue first, then the last run, then the best: a stop
    // between any two leaves what the next start finishes (the queue's own
    // order, and KeepIfBest from the queue or the last run).
    if (newBest && onNewBest) onNewBest(r);
    if (!r.Save(In(LastFile()), error)) EngineLog::Warning("the last run is not kept: " + error);
    if (newBest && !r.Save(In(BestFile()), error)) EngineLog::Warning("the best run is not kept: " + error);
    return;
  }
  if (!r.Save(In(LastFile()), error)) EngineLog::Warning("the last run is not kept: " + error);
  DropOtherDays(r.seed);
  const auto best = BestMissionRecord(r.mode, r.seed);
  // Finishing beats not finishing; between two finishes fewer steps win, between two deaths the
  // longer distance. A finish in 900 steps replaces one in 950, but no death replaces a finish,
  // however far it got. Ties keep the older attempt.
  const bool better = !best || (r.end == RunRecord::End::Finished && best->end != RunRecord::End::Finished) ||
                      ((r.end == RunRecord::End::Finished) == (best->end == RunRecord::End::Finished) &&
                       (r.end == RunRecord::End::Finished ? r.steps < best->steps : r.distanceCm > best->distanceCm));
  if (!better) return;
  // The path first: a record is only ever kept beside its own path.
  if (!p.Save(In(MissionPathFile(r.mode, r.seed)), error) || !r.Save(In(MissionFile(r.mode, r.seed)), error)) {
    EngineLog::Warning("the day's best attempt is not kept: " + error);
    return;
  }
  // Keeps the cache in step with the file just written; otherwise BestMissionPath would go on
  // returning the path it read earlier.
  if (_cachedPathFile == MissionPathFile(r.mode, r.seed)) _cachedPath = p;
}

void RunTape::DropOtherDays(int32_t seed) {
  std::error_code ec;
  // The dash and the dot close the seed in on both sides: for seed 20 the mark "-20." is found in
  // a name ending in "-20.qmrun" but not in one ending in "-120.qmrun".
  std::string today = "-";
  today += std::to_string(seed);
  today += '.';
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    // The prefix test spares the last and best run files, which lie in the same folder.
    if (name.rfind("mission-", 0) != 0 || name.find(today) != std::string::npos) continue;
    if (name.size() < 6 || (name.find(".qmrun") == std::string::npos && name.find(".qmpath") == std::string::npos))
      continue;
    std::filesystem::remove(e.path(), ec);
  }
}

}  // namespace qm
