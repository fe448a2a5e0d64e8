/*
 * Draws objects between their last two fixed-step poses and puts the simulated pose back before
 * the simulation runs again. Each frame goes through OnBeforeSimulation, which restores, then
 * OnFixedStepEnd for each step, which records poses, then OnAfterSimulation, which applies the
 * blend. The _moved list links the last stage to the next restore.
 */
#include "platform/core/Interpolation.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace qm {

void Interpolated::OnEnable() {
  _history = false;
  InterpolationSystem::Ensure(scene()).Register(this);
}

void Interpolated::OnDisable() {
  // Must come before Unregister: once off the list, the object would no longer be restored by the
  // system and would keep its drawn pose.
  InterpolationSystem::Restore(*this);
  if (auto* s = scene().GetSystem<InterpolationSystem>()) s->Unregister(this);
}

InterpolationSystem& InterpolationSystem::Ensure(Scene& scene) {
  if (auto* s = scene.GetSystem<InterpolationSystem>()) return *s;
  return scene.AddSystem<InterpolationSystem>();
}

void InterpolationSystem::Register(Interpolated* i) {
  if (std::find(_items.begin(), _items.end(), i) == _items.end()) _items.push_back(i);
}

void InterpolationSystem::Unregister(Interpolated* i) { std::erase(_items, i); }

void InterpolationSystem::Restore(Interpolated& i) {
  for (auto& m : i._moved) {
    // An exact comparison works because the applied values were read back from the transform. Any
    // difference means that other code has moved it.
    if (m.t->localPosition() == m.appliedPos && m.t->localRotation() == m.appliedRot)
      m.t->SetLocalPositionAndRotation(m.truePos, m.trueRot);
    else
      i._history = false;  // placed by something else since: that placement stands, with no past
  }
  i._moved.clear();
}

void InterpolationSystem::OnBeforeSimulation() {
  for (Interpolated* i : _items) Restore(*i);
}

void InterpolationSystem::OnFixedStepEnd() {
  for (Interpolated* i : _items) {
    const Transform& t = i->transform();
    const Vector3 p = t.position();
    const Quaternion r = t.rotation();
    // Equal previous and current poses make the blend stand still, so a jump is not smeared across
    // the picture. With jumpDistance 4, a step of 5 jumps and a step of exactly 4 is still
    // blended.
    if (!i->_history || (p - i->_currPos).magnitude() > i->jumpDistance) {
      i->_prevPos = p;
      i->_prevRot = r;
    } else {
      i->_prevPos = i->_currPos;
      i->_prevRot = i->_currRot;
    }
    i->_currPos = p;
    i->_currRot = r;
    i->_history = true;
  }
}

void InterpolationSystem::OnAfterSimulation() {
  if (!enabled) return;
  const Time& time = scene().time();
  const float step = time.fixedDeltaTime();
  // With a step of 0.02, a fixed time of 1.00 and a frame time of 1.005, alpha is 0.25: a quarter
  // of the way from the previous pose to the current one. A step of 0 draws the current pose.
  const float alpha =
      step > 0 ? std::clamp(static_cast<float>((time.timeAsDouble() - time.fixedTime()) / step), 0.0f, 1.0f) : 1.0f;
  for (Interpolated* i : _items) {
    if (!i->_history || !i->isActiveAndEnabled()) continue;
    Transform& t = i->transform();
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    // Moved since its last step (outside the simulation): drawn where it is.
    if (p != i->_currPos || q != i->_currRot) {
      i->_history = false;
      continue;
    }
    const Vector3 drawnPos = Vector3::LerpUnclamped(i->_prevPos, i->_currPos, alpha);
    const Quaternion drawnRot = Quaternion::Slerp(i->_prevRot, i->_currRot, alpha);
    auto move = [&](Transform& m, Vector3 worldPos, Quaternion worldRot) {
      // The true local pose has to be saved before the transform is changed, as Restore has no
      // other source for it.
      Interpolated::Moved e{&m, m.localPosition(), {}, m.localRotation(), {}};
      m.SetPositionAndRotation(worldPos, worldRot);
      // Read back: the transform may keep what it was given a little differently.
      e.appliedPos = m.localPosition();
      e.appliedRot = m.localRotation();
      i->_moved.push_back(e);
    };
    if (!i->childrenOnly) {
      move(t, drawnPos, drawnRot);
      continue;
    }
    // The children take the object's drawn motion: from its pose to the drawn one.
    const Quaternion turn = drawnRot * q.Inverse();
    for (Transform* c : t.children()) {
      // Read in world space while the parent is still at its simulated pose. Without a turn, a
      // parent drawn 0.5 behind shifts each child by the same 0.5.
      const Vector3 cp = c->position();
      const Quaternion cq = c->rotation();
      move(*c, drawnPos + turn * (cp - p), turn * cq);
    }
  }
}

}  // namespace qm
