/*
 * Registers the light with its scene's RenderSystem when enabled and unregisters it when disabled.
 */
#include "platform/render/Light.h"

#include "platform/core/Scene.h"
#include "platform/render/RenderSystem.h"

namespace qm {

void Light::OnEnable() { RenderSystem::Ensure(scene()).Register(this); }

void Light::OnDisable() {
  if (auto* rs = RenderSystem::Find(scene())) rs->Unregister(this);
}

}  // namespace qm
