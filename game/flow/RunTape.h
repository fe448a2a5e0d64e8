#pragma once
// Every run as a record of its own. The tape hears the held state of each
// fixed step on its way to the input flags; from the step a run starts to
// the step it ends it keeps the presses and releases and where the figure
// went. When a run ends it keeps the record in the data folder: the last
// run, the best endless run, and the best attempt at each of the day's
// missions (with its path, for the ghost). Old days' missions are dropped.
//
// Given a record to replay, the tape puts the record's input in place of the
// live one from the step it is armed, and says whether the run it saw ended
// as the record did.

#include <functional>
#include <optional>
#include <string>

#include "game/LevelMode.h"
#include "game/player/InputTap.h"
#include "game/records/RunRecord.h"
#include "platform/core/Component.h"

namespace qm {

class FixedUpdateInputFlags;
class GameController;
class PlayerController2D;
class SavedSettings;

class RunTape : public Component, public InputTap {
 public:
  // Editor-set.
  GameController* game = nullptr;  // required, as are player and settings
  PlayerController2D* player = nullptr;
  SavedSettings* settings = nullptr;
  std::string folder;  // where the records are kept; empty: nowhere
  std::string gameVersion;
  uint32_t dataFingerprint = 0;  // RunRecord::DataFingerprint() of the data the game was built from

  // Heard at the end of every recorded run.
  std::function<void(const RunRecord&, const RunPath&)> onRunEnded;
  // Heard when an endless run is kept as the new best.
  std::function<void(const RunRecord&)> onNewBest;

  static std::string LastFile() { return "last.qmrun"; }
  static std::string BestFile() { return "best.qmrun"; }
  // The day's best attempt at a mission, and its path.
  static std::string MissionFile(LevelMode mode, int32_t seed);
  static std::string MissionPathFile(LevelMode mode, int32_t seed);

  // Replaying: the record's input takes the live input's place from the
  // next step (the first returns the record's starting press).
  void Replay(const RunRecord& record);
  bool replaying() const { return _replay.has_value(); }
  bool replayArmed() const { return _armed; }
  void ArmReplay() { _armed = true; }

  bool recording() const { return _recording; }
  // Steps since the current run's first (0 on it).
  uint32_t stepInRun() const { return _step; }
  const std::optional<RunRecord>& lastRun() const { return _last; }
  const RunPath& lastPath() const { return _lastPath; }
  // The best attempt at the mission of `mode` on the day of `seed`, and its
  // path, if one was kept.
  const RunPath* BestMissionPath(LevelMode mode, int32_t seed);
  std::optional<RunRecord> BestMissionRecord(LevelMode mode, int32_t seed);
  // The best endless run's record, if one was kept.
  std::optional<RunRecord> BestRecord();
  // Keeps `r` as the best endless run when it beats the one kept (or none
  // is), with a warning naming `what`: a run that a stop between its writes
  // left queued or kept as the last run but not as the best.
  bool KeepIfBest(const RunRecord& r, const std::string& what);

  bool OnSample(bool live) override;
  int executionOrder() const override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void Begin();
  bool Ended(RunRecord::End& how) const;
  void Finish(RunRecord::End how);
  void Keep(const RunRecord& r, const RunPath& p);
  void DropOtherDays(int32_t seed);
  std::string In(const std::string& name) const { return folder + "/" + name; }

  bool _sample = false;
  bool _recording = false;
  bool _held = false;
  bool _wasPlaying = false;
  uint32_t _step = 0;
  RunRecord _run;
  RunPath _path;
  std::optional<RunRecord> _last;
  RunPath _lastPath;
  std::optional<RunRecord> _replay;
  bool _armed = false;
  bool _replayHeld = false;
  size_t _replayNext = 0;  // the record's next change to reach
  // The day's mission path last read, by file name.
  std::string _cachedPathFile;
  std::optional<RunPath> _cachedPath;
};

}  // namespace qm
