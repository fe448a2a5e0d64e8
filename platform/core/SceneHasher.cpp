#include "platform/core/SceneHasher.h"

#include <cstring>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace qm {

SceneHasher::SceneHasher(Scene& scene) : _scene(scene) { _scene.SetChangeLog(&_log); }

SceneHasher::~SceneHasher() { _scene.SetChangeLog(nullptr); }

// Its local placement and its parent's place, which fix where it stands:
// a parent's move is counted in the parent's own hash.
uint64_t SceneHasher::Own(const SceneObject& o) {
  const Transform& t = o.transform();
  const Vector3 p = t.localPosition(), s = t.localScale();
  const Quaternion q = t.localRotation();
  const Transform* parent = t.parent();
  const float f[10] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
  uint64_t words[6];
  std::memcpy(words, f, sizeof f);
  words[5] = parent ? parent->gameObject().sceneIndex() : ~0ULL;
  uint64_t h = 1469598103934665603ULL;
  for (uint64_t w : words) {
    h = (h ^ w) * 0x100000001B3ULL;
    h ^= h >> 29;
  }
  return h;
}

// An object's part of the sum, by its place: the same placement at another
// place counts differently. Never 0, which marks a slot without a live object.
uint64_t SceneHasher::Share(size_t index, uint64_t own) {
  uint64_t x = own ^ (static_cast<uint64_t>(index) * 0x9E3779B97F4A7C15ULL);
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  x ^= x >> 33;
  return x ? x : 1;
}

uint64_t SceneHasher::FullHash(const Scene& scene) {
  uint64_t sum = 0;
  scene.ForEachObject([&](SceneObject& o) {
    if (o.activeInHierarchy()) sum += Share(o.sceneIndex(), Own(o));
  });
  return sum;
}

void SceneHasher::Rebuild() {
  _shares.assign(_shares.size(), 0);
  _sum = 0;
  _scene.ForEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    if (o.sceneIndex() >= _shares.size()) _shares.resize(o.sceneIndex() + 1, 0);
    _sum += _shares[o.sceneIndex()] = Share(o.sceneIndex(), Own(o));
  });
  _shape = _scene.shapeStamp();
}

uint64_t SceneHasher::Hash() {
  if (_scene.shapeStamp() != _shape) {
    // Objects came, went or changed liveness since: the log may name
    // transforms that are gone, so it is not read.
    Rebuild();
  } else {
    for (Transform* t : _log) {
      const SceneObject& o = t->gameObject();
      if (!o.activeInHierarchy()) continue;
      uint64_t& share = _shares[o.sceneIndex()];
      _sum -= share;
      share = Share(o.sceneIndex(), Own(o));
      _sum += share;
    }
  }
  _scene.EndChangeLog();
  return _sum;
}

}  // namespace qm
