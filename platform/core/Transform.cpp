/*
 * Setters write local values, then MarkDirty logs the change and Follow spreads staleness and new
 * stamps down the subtree. World getters rebuild their caches on demand through Refresh, which
 * pulls from the parent's caches. World-space setters first convert into the parent's space, so
 * the local values remain the single source of truth.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace qm {

namespace {
uint64_t g_stamp = 1;
}

void Transform::MarkDirty() {
  // Its own placement (or parent) changed: noted in the scene's change log;
  // its descendants follow it without a note of their own.
  if (Scene* scene = _object ? &_object->scene() : nullptr;
      scene && scene->_changeLog && _loggedEpoch != scene->_logEpoch) {
    // Limits the log to one entry per epoch: three moves in epoch 1 add one entry, and the next
    // move after EndChangeLog raises the epoch to 2 adds another.
    _loggedEpoch = scene->_logEpoch;
    scene->_changeLog->push_back(this);
  }
  Follow();
}

void Transform::Follow() {
  _stamp = ++g_stamp;
  if (_dirty) {
    // Descendants of a dirty transform are dirty already; only restamp them.
    for (Transform* c : _children) c->Follow();
    return;
  }
  _dirty = true;
  for (Transform* c : _children) c->Follow();
}

// Reading the parent's matrix refreshes any dirty ancestors first, so the chain is rebuilt from
// the top down.
void Transform::Refresh() const {
  if (!_dirty) return;
  Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
  if (_parent) {
    _localToWorld = _parent->localToWorldMatrix() * local;
    _worldRotation = (_parent->rotation() * _localRotation).normalized();
  } else {
    _localToWorld = local;
    _worldRotation = _localRotation;
  }
  _dirty = false;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  Refresh();
  return _localToWorld;
}

void Transform::SetLocalPosition(Vector3 p) {
  _localPosition = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  _localRotation = q.normalized();
  MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
  _localScale = s;
  MarkDirty();
}
void Transform::SetLocalPositionAndRotation(Vector3 p, const Quaternion& q) {
  _localPosition = p;
  _localRotation = q.normalized();
  MarkDirty();
}

Vector3 Transform::position() const { return localToWorldMatrix().GetColumn3(3); }

void Transform::SetPosition(Vector3 p) {
  // Uses the parent's full inverse, scale included: under an unrotated parent at x = 10 with scale
  // 2, world x = 14 becomes local x = 2.
  _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
  MarkDirty();
}

Quaternion Transform::rotation() const {
  Refresh();
  return _worldRotation;
}

void Transform::SetRotation(const Quaternion& q) {
  _localRotation = (_parent ? _parent->rotation().Inverse() * q : q).normalized();
  MarkDirty();
}

void Transform::SetPositionAndRotation(Vector3 p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

// Multiplies scales per axis and ignores rotations between levels, so it can differ from the
// matrix when a rotated child sits under a non-uniform scale.
Vector3 Transform::lossyScale() const {
  Vector3 s = _localScale;
  for (Transform* p = _parent; p; p = p->_parent) s = Vector3::Scale(s, p->_localScale);
  return s;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == _parent) return;
  if (parent && (parent == this || parent->IsChildOf(this))) return;  // would make a cycle
  Vector3 wp, ws;
  Quaternion wr;
  // Captured before relinking, because these getters read through the old _parent.
  if (keepWorld) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (_parent) {
    auto& v = _parent->_children;
    v.erase(std::find(v.begin(), v.end(), this));
  }
  _parent = parent;
  if (_parent) _parent->_children.push_back(this);
  if (keepWorld) {
    Vector3 ps = _parent ? _parent->lossyScale() : Vector3::one();
    // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis gives 0 instead of
    // dividing by zero.
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    _localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    _localRotation = (_parent ? _parent->rotation().Inverse() * wr : wr).normalized();
    _localPosition = _parent ? _parent->InverseTransformPoint(wp) : wp;
  }
  MarkDirty();
  // The new ancestors may change whether this object is live, so the scene is told once links and
  // placement are settled.
  _object->scene().OnLivenessChanged(*_object);
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* c : _children)
    if (c->_object->name == name) return c;
  return nullptr;
}

Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : _children) {
    if (c->_object->name == name) return c;
    if (Transform* t = c->FindDeep(name)) return t;
  }
  return nullptr;
}

// A transform counts as its own child here; a null t gives false.
bool Transform::IsChildOf(const Transform* t) const {
  for (const Transform* p = this; p; p = p->_parent)
    if (p == t) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!_parent) return 0;
  auto& v = _parent->_children;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!_parent) return;
  auto& v = _parent->_children;
  v.erase(std::find(v.begin(), v.end(), this));
  // Clamped after the erase, so the size excludes this transform: with three siblings, index 9
  // becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
}

}  // namespace qm
