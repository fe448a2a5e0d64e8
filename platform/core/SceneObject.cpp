/*
 * Ties objects and components to their scene: a change of state is stored on the object and then
 * reported to the scene. A component's shortcuts go through the object pointer that Attach sets,
 * so they cannot be used in a component's constructor.
 */
#include "platform/core/SceneObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "platform/core/EngineLog.h"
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
  // Told last, when the component already has its object and stands in its list, so code run by
  // this call can use both.
  _scene->OnComponentAttached(ref);
}

Transform& Component::transform() const { return _object->transform(); }
Scene& Component::scene() const { return _object->scene(); }
const std::string& Component::name() const { return _object->name; }
void Component::SetEnabled(bool on) { _object->scene().SetComponentEnabled(*this, on); }
RoutineId Component::StartRoutine(Routine r) { return scene().StartRoutine(*this, std::move(r)); }
void Component::StopRoutine(RoutineId id) { scene().StopRoutine(id); }
void Component::StopAllRoutines() { scene().StopRoutinesOf(*this); }

void Component::Require(const void* reference, const char* name) const {
  if (reference) return;
  int status = 0;
  char* readable = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  const std::string type = status == 0 && readable ? readable : typeid(*this).name();
  // The demangler hands back a malloc'd buffer, or null on failure, which free accepts; type
  // already holds its own copy.
  std::free(readable);
  throw std::logic_error(Str(type, " on '", gameObject().name, "': the required reference '", name,
                             "' is not set (the scene builder wires it)"));
}

}  // namespace qm
