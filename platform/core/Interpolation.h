#pragma once
// Smooth motion at any frame rate: an object the fixed step moves is drawn
// between its last two fixed-step poses, by how far the frame's time has got
// into the next step. The simulation never sees the drawn pose: it is put in
// place after the frame's fixed steps and taken away before the next step
// or frame. An object placed by anything else meanwhile (a reset, a respawn,
// a pool reusing it) keeps that placement and starts afresh there, as does a
// step that moves it farther than a jump.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace qm {

class Transform;

class Interpolated : public Component {
 public:
  // A step that moves the object farther than this (world units) is a jump.
  float jumpDistance = 4.0f;
  // Moves the object's children by its own drawn motion instead of moving
  // the object: for a physics body, whose own transform the physics reads.
  bool childrenOnly = false;

  // Drawn where it is now from here on, with no motion leading up to it.
  void Teleported() { _history = false; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class InterpolationSystem;
  bool _history = false;
  Vector3 _prevPos, _currPos;  // world, at the last two step ends
  Quaternion _prevRot, _currRot;
  // What was moved for this frame's picture, to be put back.
  struct Moved {
    Transform* t;
    Vector3 truePos, appliedPos;  // local
    Quaternion trueRot, appliedRot;
  };
  std::vector<Moved> _moved;
};

class InterpolationSystem : public SceneSystem {
 public:
  static InterpolationSystem& Ensure(Scene& scene);
  // Off: everything is drawn at its simulated pose.
  bool enabled = true;

  void Register(Interpolated* i);
  void Unregister(Interpolated* i);
  // Puts an object's simulated pose back at once.
  static void Restore(Interpolated& i);

  void OnBeforeSimulation() override;
  void OnFixedStepEnd() override;
  void OnAfterSimulation() override;

 private:
  std::vector<Interpolated*> _items;
};

}  // namespace qm
