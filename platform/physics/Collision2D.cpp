/*
 * Reaches the other object through collider, which must be set.
 */
#include "platform/physics/Collision2D.h"

#include "platform/physics/Collider2D.h"

namespace qm {

SceneObject& Collision2D::gameObject() const { return collider->gameObject(); }

}  // namespace qm
