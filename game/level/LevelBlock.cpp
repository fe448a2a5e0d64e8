#include "game/level/LevelBlock.h"

#include "game/level/DiamondPool.h"
#include "game/level/DiamondSpawn.h"
#include "game/level/Level.h"
#include "platform/core/SceneObject.h"

namespace qm {

void LevelBlock::Awake() {
  _diamonds.assign(diamondSpawns.size(), nullptr);
  _slotsMade = true;
}

void LevelBlock::SetLevel(Level* level, DiamondPool* diamondPool) {
  if (_levelSet) return;
  _level = level;
  _diamondSpawner = diamondPool;
  _levelSet = true;
  if (gameObject().activeSelf()) {
    if (_level) _level->OnBlockEnable(*this);
    SpawnDiamonds();
  } else {
    if (_level) _level->OnBlockDisable(*this);
    DespawnDiamonds();
  }
}

void LevelBlock::OnEnable() {
  if (!_levelSet) return;
  if (_level) _level->OnBlockEnable(*this);
  SpawnDiamonds();
}

void LevelBlock::OnDisable() {
  if (!_levelSet) return;
  if (_level) _level->OnBlockDisable(*this);
  DespawnDiamonds();
}

void LevelBlock::SpawnDiamonds() {
  if (!_diamondSpawner) return;
  // A block registered before it ever went live has no slots yet.
  if (!_slotsMade) Awake();
  for (size_t i = 0; i < diamondSpawns.size(); ++i) {
    Transform& marker = diamondSpawns[i]->transform();
    // Parented to the marker at the marker's own local offset: templates
    // place their markers with this in mind.
    _diamonds[i] = _diamondSpawner->Spawn(marker.localPosition(), marker);
  }
}

void LevelBlock::DespawnDiamonds() {
  if (!_slotsMade || !_diamondSpawner) return;
  for (Diamond* d : _diamonds)
    if (d) _diamondSpawner->Despawn(*d);
}

}  // namespace qm
