#pragma once
// Builds the rope and the aiming reticle from assets/rope.json.
//
// The rope mesh is a thin tube along +z from 0 to 1 with two blend shapes:
//   0 "Stretch": the rope pulled taut (thinner). The rope drives it between
//     0 and 1 on the 0-to-100 weight scale, so its offsets are authored a
//     hundred times larger: weight 1 shows the full taut look.
//   1 "Coil": a helix around the rope's axis, full at weight 100; as the
//     rope draws out the coil weight falls to 0 and the helix straightens.
// Neither shape scales with the rope's length (only z is scaled), so the
// coil's radius and the rope's thickness stay constant in world units.

#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace qm {

class DataNode;
class HookTargetIndicator;
class Mesh;
class Rope;
class Scene;
class Transform;

struct RopeLook {
  float radius = 0.055f;
  int sides = 6;
  int rings = 64;
  float coilTurns = 9;
  float coilRadius = 0.22f;
  float stretchThinning = 0.35f;  // fraction of the radius lost when taut
  Color color{0.23f, 0.16f, 0.12f, 1};
  static RopeLook FromData(const DataNode& node);
};

std::shared_ptr<Mesh> BuildRopeMesh(const RopeLook& look);

// The rope object (at the scene root: the rope sets its own world placement),
// hidden until the player shows it.
Rope& BuildRope(Scene& scene, const std::string& dataFile = "rope.json");

// The reticle under `canvas` (a canvas or any full-screen rect), anchored at
// its bottom-left corner, inactive until the player shows it.
HookTargetIndicator& BuildHookReticle(Scene& scene, Transform& canvas, const std::string& dataFile = "rope.json");

}  // namespace qm
