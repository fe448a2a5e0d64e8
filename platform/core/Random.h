#pragma once
// The one shared random source. Every random draw in the game goes through it,
// so a re-seed fixes the whole sequence that follows (mission courses rely on it).
// The scene owns it (Scene::random()); nothing holds one in a static, so two
// scenes in one process never draw from each other's sequence.

#include <cstdint>

namespace qm {

class Random {
 public:
  // Re-seeds the generator; the same seed always gives the same sequence.
  void InitState(int32_t seed);
  // Integer in [low, high); returns low when high <= low.
  int Range(int low, int high);
  // Float in [low, high] (both ends reachable).
  float Range(float low, float high);
  // Float in [0, 1].
  float value();
  // Raw 32 bits.
  uint32_t NextUInt();

  // Whole generator state, for save-and-restore in tests and tools.
  struct State {
    uint64_t s = 0x853c49e6748fea9bULL, inc = 0xda3e39cb94b95bdbULL;
  };
  State GetState() const { return _state; }
  void SetState(State s) { _state = s; }

  // Set when the launch fixed the seed (--seed): re-seeds from the clock or
  // the day's mission seed then leave the shared sequence where it was, so
  // that the course depends on the launch seed alone.
  void SetLaunchSeedFixed(bool fixed) { _launchSeedFixed = fixed; }
  bool launchSeedFixed() const { return _launchSeedFixed; }

  // Puts the shared sequence back where it was on leaving the scope, when
  // the launch seed is fixed; does nothing otherwise.
  class KeepLaunchSequence {
   public:
    explicit KeepLaunchSequence(Random& random)
        : _random(random), _active(random.launchSeedFixed()), _saved(random.GetState()) {}
    ~KeepLaunchSequence() {
      if (_active) _random.SetState(_saved);
    }
    KeepLaunchSequence(const KeepLaunchSequence&) = delete;
    KeepLaunchSequence& operator=(const KeepLaunchSequence&) = delete;

   private:
    Random& _random;
    bool _active;
    State _saved;
  };

 private:
  uint32_t Next();
  State _state;
  bool _launchSeedFixed = false;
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
