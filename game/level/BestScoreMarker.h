#pragma once
// Stands at the player's record in the endless game and shatters when passed.

#include "platform/core/Component.h"

namespace qm {

class AnimationController;
class LevelHost;
class SavedSettings;
class PlayerController2D;

class BestScoreMarker : public Component {
 public:
  AnimationController* animator = nullptr;
  float bestDistance = 0;  // whole metres
  LevelHost* game = nullptr;
  SavedSettings* settings = nullptr;
  PlayerController2D* player = nullptr;

  bool IsBested() const { return _bested; }
  bool active() const { return _active; }
  void ResetIndicator(bool show);
  void OnPlayerReachDistance(float worldDistance, float startOffset, float distanceScale);
  void Save();
  void OnShatterComplete();

  int executionOrder() const override;
  void Start() override;

 private:
  void SetShattered(bool on);
  bool _bested = false;
  float _recordAtStart = 0;  // whole metres, the record the run has to beat
  float _startOffset = 0;
  bool _active = false;
};

}  // namespace qm
