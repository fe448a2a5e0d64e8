#pragma once
// The course a run was played on, as a drawing of the run needs it: every
// block laid since the course began, where it lies, and each part's outline
// and kind (solid, electrified, or neither), with the diamonds and the water
// line. Written as one JSON object, so that the world board's page draws a
// run without the game:
//   {"format":1, "mode":"MainMode", "seed":N, "water":Y, "waterColour":"#rrggbb", "startX":X,
//    "distanceScale":S, "blocks":[{"name", "x", "y", "width",
//    "parts":[{"kind":"ground"|"hazard"|"decor", "colour":"#rrggbb",
//              "points":[[x,y],...]} or {..., "circle":[x,y,r]}],
//    "diamonds":[[x,y],...]}]}
// Part and diamond positions are in the block's own space (add its x, y).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/LevelMode.h"
#include "platform/core/Math.h"

namespace qm {

class Level;
struct BlockSpec;

class CourseLog {
 public:
  // Far more than the longest run lays; blocks past this are not kept.
  static constexpr size_t kMaxBlocks = 8192;

  struct Info {
    LevelMode mode = LevelMode::MainMode;
    int32_t seed = 0;
    float water = 0;
    Color waterColour{0.2f, 0.7f, 0.65f, 1};
    float startX = 0;
    float distanceScale = kDefaultDistanceScale;
  };

  // Hears every block `level` lays from now on (its onBlockPlaced).
  void Listen(Level& level);
  void Add(std::shared_ptr<const BlockSpec> data, Vector3 at);
  size_t size() const { return _blocks.size(); }
  // The course from its start to the blocks that begin before `untilX`.
  std::string Json(float untilX, const Info& info) const;

 private:
  struct Laid {
    std::shared_ptr<const BlockSpec> data;
    Vector3 at;
  };
  std::vector<Laid> _blocks;
};

}  // namespace qm
