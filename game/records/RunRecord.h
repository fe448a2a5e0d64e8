#pragma once
// A run on its own: what replays that run alone and nothing more. The
// course's mode and seed, the pack worn (its hook point moves the rope), and
// the input as the fixed steps at which the held state changed, the first
// being the press that started the run. (Every run starts from the same
// state of the body, however long the player stood on the perch.) (The simulation counts time in
// steps, so nothing of the session before the run is needed.) It also holds
// what the run ended with, so that a replay can be checked against it.
//
// On disk: "QMRUN", a format version, then varints (a 5-minute run is about
// 1-2 KB) and a CRC-32 of everything before it. A record that is short, too
// long, of another format, or whose checksum fails is refused with the
// reason; one of another game version is read, and refused by the replay.
//
// RunPath is where the figure went, step by step: what the ghost and WATCH
// draw. It is kept beside the records it belongs to, never inside them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/LevelMode.h"

namespace qm {

struct RunRecord {
  static constexpr uint32_t kFormat = 1;
  // Bounds well above any real run: two hours of 50 Hz steps, a press and
  // a release every fifth of a second, a short name.
  static constexpr uint32_t kMaxSteps = 2 * 3600 * 50;
  static constexpr uint32_t kMaxChanges = kMaxSteps / 5;
  static constexpr size_t kMaxText = 64;
  static constexpr size_t kMaxBytes = 1u << 20;

  enum class End : uint32_t { Drowned = 0, Electrocuted = 1, Finished = 2 };

  std::string gameVersion;
  // The game data the run was played on (DataFingerprint): another
  // level, block or player file plays another run.
  uint32_t data = 0;
  LevelMode mode = LevelMode::MainMode;
  int32_t seed = 0;  // the course's seed: the run's own (endless) or the day's (missions)
  std::string backpack;
  // Steps since the run's first step at which the held state flipped: the
  // first is 0 (the press that started the run), then releases and presses
  // in turn.
  std::vector<uint32_t> changes;
  uint32_t steps = 0;  // how many steps the run lasted
  // What the run ended with.
  uint32_t distanceCm = 0;
  uint32_t diamonds = 0;
  End end = End::Drowned;

  // A checksum of the files a run's play depends on, as they are now: the
  // player's and rope's tuning, the levels, every block and the catalogue
  // (a pack's hook point). 0 when one cannot be read.
  static uint32_t DataFingerprint();

  // The held state at a step of the run.
  bool HeldAt(uint32_t step) const;
  // The figures a replay must match, as one line of JSON.
  std::string ResultJson() const;
  static const char* EndName(End e);

  std::string Encode() const;
  // The record, or nullopt with `error` saying what is wrong and where.
  static std::optional<RunRecord> Decode(const std::string& bytes, std::string& error);

  // Written atomically (0600). False with `error` when the disk refused.
  bool Save(const std::string& path, std::string& error) const;
  // Reads and checks a record. A file that is there but cannot be used is
  // moved aside (never overwritten) and `error` says why and where it went;
  // a missing file gives nullopt with `error` empty.
  static std::optional<RunRecord> Load(const std::string& path, std::string& error, bool moveAsideIfDamaged = true);
};

struct RunPath {
  static constexpr uint32_t kFormat = 1;
  struct Point {
    float x = 0, y = 0;  // the body's position
    float angle = 0;     // the figure's turn, in degrees
    bool rope = false;   // the rope is out
    float hookX = 0, hookY = 0;
    float stretch = 0;  // how far the rope has uncoiled, 0 to 1
  };
  std::vector<Point> points;  // one a fixed step, from the run's first

  // Where the figure was at `step` (fractional: between two steps).
  Point At(float step) const;
  std::string Encode() const;
  static std::optional<RunPath> Decode(const std::string& bytes, std::string& error);
  bool Save(const std::string& path, std::string& error) const;
  static std::optional<RunPath> Load(const std::string& path, std::string& error);
};

}  // namespace qm
