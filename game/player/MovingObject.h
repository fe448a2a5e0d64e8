#pragma once
// Motion tracker of the player's visible body: every fixed step it samples
// the centre of a renderer's world bounding box and keeps the displacement
// over the step and the speed in world units per second.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class Renderer;

class MovingObject : public Component {
 public:
  Vector3 velocity;  // per fixed step
  Vector3 speed;     // per second
  Renderer* reportRenderer = nullptr;

  Vector3 WorldPos() const;
  void SetFreeze(bool freeze);
  void ResetMotion();

  int executionOrder() const override;
  void Start() override;
  void FixedUpdate() override;

 private:
  Vector3 RendererCentre() const;
  Vector3 _oldPos;
  bool _freeze = false;
  Vector3 _freezePos;
};

}  // namespace qm
