#pragma once
// The one shared random source. Every random draw in the game goes through it,
// so a re-seed fixes the whole sequence that follows (mission courses rely on it).

#include <cstdint>

namespace qm {

class Random {
 public:
  // Re-seeds the generator; the same seed always gives the same sequence.
  static void InitState(int32_t seed);
  // Integer in [low, high); returns low when high <= low.
  static int Range(int low, int high);
  // Float in [low, high] (both ends reachable).
  static float Range(float low, float high);
  // Float in [0, 1].
  static float value();
  // Raw 32 bits.
  static uint32_t NextUInt();

  // Whole generator state, for save-and-restore in tests and tools.
  struct State {
    uint64_t s = 0, inc = 0;
  };
  static State GetState();
  static void SetState(State s);

  // Set when the launch fixed the seed (--seed): re-seeds from the clock or
  // the day's mission seed then leave the shared sequence where it was, so
  // that the course depends on the launch seed alone.
  static void SetLaunchSeedFixed(bool fixed);
  static bool launchSeedFixed();

  // Puts the shared sequence back where it was on leaving the scope, when
  // the launch seed is fixed; does nothing otherwise.
  class KeepLaunchSequence {
   public:
    KeepLaunchSequence() : _active(launchSeedFixed()), _saved(GetState()) {}
    ~KeepLaunchSequence() {
      if (_active) SetState(_saved);
    }
    KeepLaunchSequence(const KeepLaunchSequence&) = delete;
    KeepLaunchSequence& operator=(const KeepLaunchSequence&) = delete;

   private:
    bool _active;
    State _saved;
  };
};

// A small sequence of its own, for looks that must not draw from (and so
// move) the shared one: lamp flicker, rock teeth, ridges, a melody.
class RandomSequence {
 public:
  explicit RandomSequence(uint32_t seed) : _s(seed) {}
  // Float in [0, 1).
  float Next01() {
    _s = _s * 1664525u + 1013904223u;
    return static_cast<float>(_s >> 8) / static_cast<float>(1u << 24);
  }
  // Integer in [0, n).
  int Below(int n) { return n > 0 ? static_cast<int>(Next01() * static_cast<float>(n)) % n : 0; }

 private:
  uint32_t _s;
};

}  // namespace qm
