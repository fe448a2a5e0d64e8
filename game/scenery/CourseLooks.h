#pragma once
// How the course looks along its length: a list of looks, each from a
// distance on, blended into the next over a stretch. A look sets the sky, the
// fog, the tint of the rock, the roofs and the backdrop, and the shape and
// colours of the far ridges. The character keeps the scene's one light.
//
//   {"blend": 40, "looks": [{"name": "Lagoon", "from": 0, "skyTop": "#5fb8e8", ...}, ...]}

#include <string>
#include <vector>

#include "platform/core/DataFile.h"
#include "platform/core/Math.h"

namespace qm {

struct CourseLook {
  enum class Ridge { Hills, Mesas, Spires, City };
  std::string name;
  float from = 0;  // metres
  Color skyTop, skyHorizon;
  float fogStart = 40, fogEnd = 115, fogMaximum = 0.8f;
  Color rock, backdrop, roof, water;  // tints: times the parts' own colours
  Ridge ridge = Ridge::Hills;
  Color ridgeNear, ridgeFar;
};

struct CourseLooks {
  float blend = 40;               // metres over which one look becomes the next
  std::vector<CourseLook> looks;  // by distance, the first from 0

  // Stops with the file, the place and the rule broken.
  static CourseLooks Load(const DataNode& root);

  // The look at a distance: `a` and `b` are the looks either side, `t` how
  // far from a to b (0 outside a blend).
  struct At {
    const CourseLook* a = nullptr;
    const CourseLook* b = nullptr;
    float t = 0;
  };
  At LookAt(float metres) const;
};

}  // namespace qm
