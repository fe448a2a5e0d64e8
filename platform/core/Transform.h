#pragma once
// Position, rotation and scale of a scene object relative to its parent.
// World matrices are cached and recomputed only after a change: transforms
// are read far more often than they are written.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace qm {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject* owner) : _object(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& gameObject() const { return *_object; }

  // Local space.
  Vector3 localPosition() const { return _localPosition; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return _localRotation; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
  Vector3 localScale() const { return _localScale; }
  void SetLocalScale(Vector3 s);
  void SetLocalPositionAndRotation(Vector3 p, const Quaternion& q);

  // World space.
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, const Quaternion& q);
  Vector3 lossyScale() const;

  Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
  Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
  Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  // Rotation only.
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }
  // Rotation and scale, no translation.
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

  void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
  // Rotates by Euler angles in degrees about the local axes.
  void Rotate(Vector3 eulerDegrees) { SetLocalRotation(_localRotation * Quaternion::Euler(eulerDegrees)); }

  // Hierarchy.
  Transform* parent() const { return _parent; }
  // keepWorld: the world position, rotation and scale stay as they were.
  void SetParent(Transform* parent, bool keepWorld = true);
  size_t childCount() const { return _children.size(); }
  Transform* GetChild(size_t i) const { return _children[i]; }
  const std::vector<Transform*>& children() const { return _children; }
  Transform* Find(std::string_view name) const;  // direct children only
  Transform* FindDeep(std::string_view name) const;
  bool IsChildOf(const Transform* t) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(_parent ? _parent->_children.size() : 0) - 1); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }

  // Increases whenever the world placement of this transform may have changed.
  uint64_t changeStamp() const { return _stamp; }

 private:
  friend class SceneObject;
  friend class Scene;
  void MarkDirty();
  void Follow();  // a parent's placement changed
  void Refresh() const;

  SceneObject* _object;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  Vector3 _localPosition;
  Quaternion _localRotation;
  Vector3 _localScale{1, 1, 1};
  mutable Matrix4x4 _localToWorld;
  mutable Quaternion _worldRotation;
  mutable bool _dirty = true;
  uint64_t _stamp = 1;
  uint32_t _loggedEpoch = 0;
};

}  // namespace qm
