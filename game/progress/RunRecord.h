#pragma once
// A run on its own: what replays that run alone and nothing more. The
// course's mode and seed, the pack worn (its hook point moves the rope), the
// game clock just before the run's first step (the simulation reads times,
// so a replay starts on the same clock), and the input as the fixed steps at
// which the held state changed, the first being the press that started the
// run. It also holds what the run ended with, so that a replay can be
// checked against it.
//
// On disk: "QMRUN", a format version, then varints (a 5-minute run is about
// 1-2 KB), the clock as 8 bytes, and a CRC-32 of everything before it. A
// record that is short, too long, of another format or game version, or
// whose checksum fails is refused with the reason.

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
  LevelMode mode = LevelMode::MainMode;
  int32_t seed = 0;  // the course's seed: the run's own (endless) or the day's (missions)
  std::string backpack;
  double clockBefore = 0;  // the fixed clock of the step before the run's first
  // Steps since the run's first step at which the held state flipped: the
  // first is 0 (the press that started the run), then releases and presses
  // in turn.
  std::vector<uint32_t> changes;
  uint32_t steps = 0;  // how many steps the run lasted
  // What the run ended with.
  uint32_t distanceCm = 0;
  uint32_t diamonds = 0;
  End end = End::Drowned;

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

}  // namespace qm
