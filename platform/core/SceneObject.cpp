#include "platform/core/SceneObject.h"

#include "platform/core/Scene.h"

namespace qm {

SceneObject::SceneObject(Scene* scene, std::string n) : name(std::move(n)), _scene(scene), _transform(this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool on) {
  if (_activeSelf == on) return;
  _activeSelf = on;
  _scene->OnLivenessChanged(*this);
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref._object = this;
  _components.push_back(std::move(c));
  _scene->OnComponentAttached(ref);
}

Transform& Component::transform() const { return _object->transform(); }
Scene& Component::scene() const { return _object->scene(); }
const std::string& Component::name() const { return _object->name; }
void Component::SetEnabled(bool on) { _object->scene().SetComponentEnabled(*this, on); }
RoutineId Component::StartRoutine(Routine r) { return scene().StartRoutine(*this, std::move(r)); }
void Component::StopRoutine(RoutineId id) { scene().StopRoutine(id); }
void Component::StopAllRoutines() { scene().StopRoutinesOf(*this); }

}  // namespace qm
