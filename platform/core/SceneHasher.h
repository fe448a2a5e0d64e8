#pragma once
// One number for the placement of every live object of a scene, frame after
// frame, for the trace: two runs that agree on it agree on where everything
// stood. An object's own hash covers its local placement and its parent,
// which together fix where it stands; it is made again only when its
// transform noted a change of its own. The scene's is their sum, so a change
// costs its own object and not a walk over all of them. When objects are
// made, destroyed or go live or not, the sum is made afresh.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

class Scene;
class SceneObject;
class Transform;

class SceneHasher {
 public:
  explicit SceneHasher(Scene& scene);
  ~SceneHasher();
  SceneHasher(const SceneHasher&) = delete;
  SceneHasher& operator=(const SceneHasher&) = delete;

  // The scene as it stands now.
  uint64_t Hash();
  // The same number, from every object afresh.
  static uint64_t FullHash(const Scene& scene);

 private:
  static uint64_t Own(const SceneObject& o);
  static uint64_t Share(size_t index, uint64_t own);
  void Rebuild();

  Scene& _scene;
  std::vector<Transform*> _log;
  std::vector<uint64_t> _shares;  // by scene index; 0 for a dead or empty slot
  uint64_t _sum = 0;
  uint64_t _shape = ~0ULL;
};

}  // namespace qm
