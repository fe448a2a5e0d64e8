#include "game/level/Diamond.h"

namespace qm {

void Diamond::OnSpawn() {}

void Diamond::OnTriggerEnter2D(Collider2D&) {}

}  // namespace qm
