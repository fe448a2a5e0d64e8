/*
 * Ties together an owned list of components, an embedded transform holding the parent and child
 * links, and a cached liveness flag. Component lookups test types with dynamic_cast, so asking for
 * a base class also finds derived ones, and they skip entries marked destroyed. Tree lookups hop
 * from object to object through the transforms.
 */
#pragma once
// A node of the scene: name, tag, layer, active flag, a transform and the
// components it owns. It is live while its own flag and every ancestor's are set.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace qm {

class Scene;

class SceneObject {
 public:
  SceneObject(Scene* scene, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return _transform; }
  const Transform& transform() const { return _transform; }
  Scene& scene() const { return *_scene; }
  // Its place among the scene's objects (a slot a destroyed object left may be reused).
  size_t sceneIndex() const { return _sceneIndex; }

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _live; }
  void SetActive(bool on);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool destroyed() const { return _destroyed; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    // Taken before ownership moves into Attach; the component stays at its heap address, so the
    // reference remains good until the component is destroyed.
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    // Appends without clearing out, which lets GetComponentsInChildren gather a whole subtree into
    // one vector.
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) out.push_back(t);
  }
  // Depth-first, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // A dead object ends the search for its whole subtree, since nothing beneath it can be live.
    if (!includeInactive && !_live) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : _transform.children())
      if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !_live) return;
    GetComponents<T>(out);
    for (Transform* child : _transform.children()) child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    // Starts at this object itself and climbs to the root without checking liveness, so inactive
    // ancestors match too.
    for (const SceneObject* o = this; o; o = o->_transform.parent() ? &o->_transform.parent()->gameObject() : nullptr)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

 private:
  friend class Scene;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c);

  Scene* _scene;
  // Declared before _components: members are destroyed in reverse order, so the transform still
  // exists while the component list is torn down.
  Transform _transform;
  std::vector<std::unique_ptr<Component>> _components;
  bool _activeSelf = true;
  // Cached answer for activeInHierarchy(); starts false although _activeSelf starts true.
  bool _live = false;
  bool _destroyed = false;
  size_t _sceneIndex = 0;
};

template <class T>
T* Component::GetComponent() const {
  return _object->GetComponent<T>();
}

}  // namespace qm
