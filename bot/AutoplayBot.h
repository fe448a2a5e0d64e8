#pragma once
// --autoplay: a bot that plays through the same input a player has. At the
// start of every frame it looks at what is on screen (the body, the rope,
// the shapes of the blocks in view, the water line), lets the SwingPilot
// decide, and sets the held state of the primary button. Between runs it
// presses on like a player would: a hold starts a run, and on a game-over
// screen it taps the button that plays again.
//
// It also keeps the figures of a soak: the distance and end of every run,
// how often each block was met, and the pool sizes and heap in use at the
// start of every run; they go into the headless summary under "autoplay".
// With QM_AUTOPLAY_RUNS=N in the environment it quits after N runs.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bot/SwingPilot.h"
#include "platform/core/Scene.h"

namespace qm {

class Engine;
class GameController;
class Level;
class LevelBlock;
class PlayerController2D;

class AutoplayBot : public SceneSystem {
 public:
  // Kept for every run without a heap allocation of its own, so that the
  // heap figures taken between runs measure the game, not the bot.
  struct RunRecord {
    float metres = 0;
    float seconds = 0;                       // of game time, from the first hold to the end
    const char* ended = "running";           // "Drowned", "Electrocuted", "Finished" or "running"
    const std::string* lastBlock = nullptr;  // the block the run ended in (one of the names met)
  };
  struct Sample {
    int run = 0;
    size_t objects = 0;
    size_t pooledBlocks = 0;
    size_t diamondsMade = 0;
    size_t heapBytes = 0;
  };

  GameController* game = nullptr;
  PlayerController2D* player = nullptr;
  float waterY = -7.5f;
  // Off the play screen the bot taps the first of these buttons that a
  // finger can press (the consent's accept toggle only until consent is
  // given), a moment after the screen has settled.
  std::vector<std::string> menuTaps{"AcceptToggle",      "PlayButton",   "ContinueButton",
                                    "ClaimBundleButton", "LoseItButton", "NoThanksButton",
                                    "NotNowButton",      "ChestButton",  "BackButton"};
  int stopAfterRuns = 0;  // 0: never
  // A mission button ("EasyMissionButton" ...) to play daily missions
  // through the missions menu instead of the endless game ("all": the three
  // in turn); empty: endless.
  std::string missionButton;
  // A blind player instead of the planner (QM_AUTOPLAY_RHYTHM="HOLD,RELEASE"
  // in seconds): hold and let go in a fixed rhythm from the start of each run.
  float rhythmHold = 0, rhythmRelease = 0;

  // Adds the bot to the engine's scene and its figures to the summary.
  static AutoplayBot& Install(Engine& engine, GameController& game, PlayerController2D& player, float waterY);

  void OnPumpEvents() override;

  // The soak's figures: distances, ends, blocks met, and whether the pools
  // and the heap stayed flat once warm. Also written to the log at the end.
  nlohmann::json Report() const;

  SwingPilot& pilot() { return _pilot; }
  const std::vector<RunRecord>& runs() const { return _runs; }
  const std::map<std::string, int>& blocksMet() const { return _blocksMet; }
  const std::vector<Sample>& samples() const { return _samples; }

 private:
  unsigned _missionCursor = 0;
  void Fly();
  void MeasureSpin();
  void BuildView(PilotView& view);
  void LearnFrom(const PilotView& view);
  void Remember(const PilotView& view);
  void OnRunStarted();
  void OnRunEnded();
  void NoteBlocksPassed();
  Sample TakeSample() const;

  SwingPilot _pilot;
  bool _feelRead = false;
  bool _trace = false;
  float _rhythmEpoch = 0;
  // The last plan: when it was made (in fixed steps), the rope as it was then, its answer.
  int64_t _plannedAtStep = -1;
  int _plannedRopeState = 0;
  bool _plannedHeld = false;
  int64_t _changeAtStep = -1;  // the step the plan changes the finger at, or -1
  bool _havePrediction = false;
  SwingPilot::Sim _predicted;
  double _predictedAt = 0;
  bool _predictedHeld = false;
  PilotView _predictedView;
  bool _held = false;
  bool _wasPlaying = false;
  float _runMetres = 0;  // the distance of the run under way, as last seen
  bool _wasOnRope = false;
  float _ropeSince = 0;
  float _hangingSince = -1;
  float _lastAngle = 0, _spin = 0;
  int64_t _lastAngleStep = -1;
  float _menuSince = -1;
  size_t _menuCursor = 0;
  float _nextTapAt = 0;
  int _menuState = -1;
  bool TapMenu();
  void SetHeld(bool on);
  std::vector<RunRecord> _runs;
  std::map<std::string, int> _blocksMet;
  std::vector<const LevelBlock*> _seenThisRun;
  // How far along x the screen has shown this run: what was on it stays
  // known after it scrolls off behind, as a player remembers it.
  float _shownTo = -1e30f;
  std::vector<Sample> _samples;
  std::set<std::string> _blockNames;  // one of each, for the records
};

}  // namespace qm
