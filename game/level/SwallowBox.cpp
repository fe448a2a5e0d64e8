/*
 * Tints its own renderer on reset and, on each update, compares two heights; nothing here switches
 * the object back on.
 */
#include "game/level/SwallowBox.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Renderer.h"

namespace qm {

void SwallowBox::ResetSwallowBox(Color c) {
  if (auto* r = gameObject().GetComponent<Renderer>()) r->SetPropertyColor("_BaseColor", c);
}

void SwallowBox::Update() {
  if (centroid && toDisable && centroid->position().y < transform().position().y) toDisable->SetActive(false);
}

}  // namespace qm
