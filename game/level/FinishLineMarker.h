#pragma once
// Stands at the mission length in mission runs and ends the mission when
// crossed, in a shower of confetti.

#include "platform/core/Component.h"

namespace qm {

class LevelHost;
class PlayerController2D;
class AudioSource;
class ParticleSystem;

class FinishLineMarker : public Component {
 public:
  LevelHost* game = nullptr;
  PlayerController2D* player = nullptr;
  SceneObject* label = nullptr;
  SceneObject* dashes = nullptr;
  AudioSource* finishLineSound = nullptr;
  ParticleSystem* confetti = nullptr;  // thrown up where the line is crossed

  bool IsCrossed() const { return _targetReached; }
  float targetDistance() const { return _targetDistance; }
  void ResetIndicator(bool show, float distance);
  void OnPlayerReachDistance(float worldDistance, float startOffset, float distanceScale);

  int executionOrder() const override;
  void Start() override;

 private:
  void ShowLine(bool show);
  // World x where distance zero lies; dividing a distance by the scale and adding this gives the
  // line's position.
  float _startOffset = 0;
  bool _active = false;
  float _targetDistance = 0;
  bool _targetReached = false;
};

}  // namespace qm
