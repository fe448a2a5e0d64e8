#pragma once
// The course as editor data: the four levels (assets/levels.json) and every
// block template they name (assets/blocks/NAME.json), read and checked once.
// A broken file stops with its name, the JSON path and the rule broken.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/level/CourseMaterials.h"
#include "game/level/Level.h"
#include "platform/core/DataFile.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace qm {

// One piece of a block: a box, polygon or circle, solid or not, drawn as a
// prism of the given depth.
struct BlockPart {
  enum class Shape { Box, Polygon, Circle };
  std::string name;
  Shape shape = Shape::Box;
  std::vector<Vector2> points;  // outline in block space (a box is its four corners)
  Vector2 centre;               // circle centre
  float radius = 0;
  bool collider = true;
  int layer = 0;
  std::string tag = "Untagged";
  Color colour{1, 1, 1, 1};
  float z = 0;      // centre of the prism along z
  float depth = 2;  // thickness along z
  // Start block only: the perch under the player, which drops away when play starts.
  bool perch = false;
};

struct BlockSpec {
  enum class Kind { Obstacle, Space, Start, Background };
  std::string name;  // the file's stem
  std::string file;  // relative to the assets folder
  Kind kind = Kind::Obstacle;
  float xSize = 0;
  std::vector<BlockPart> parts;
  std::vector<Vector2> diamonds;  // where the diamonds show, in block space
};

struct SpawnRegionSpec {
  Vector3 offset;       // from the followed point (x) and from the world origin (y, z)
  Vector3 halfExtents;  // the region's world scale
};

struct LevelSpec {
  Level::LevelMode mode = Level::LevelMode::MainMode;
  int32_t levelLength = 0;
  Color waterColour;
  std::string startBlock, startBgBlock;
  struct Ref {
    std::string block;
    int32_t warm = 0;
  };
  struct Obstacle {
    std::string block;
    int32_t cacheWarmCount = 0;
    int32_t activeAfterDistance = 0;
    Level::GateHeight entryHeight = Level::GateHeight::Open, exitHeight = Level::GateHeight::Open;
    float minDistBetweenSameBlocks = 0;
  };
  std::vector<Ref> spaceBlocks;
  std::vector<Obstacle> blocks;
  std::vector<Level::SpaceRule> spaceRules;
  std::vector<Ref> bgBlocks;
  std::vector<int32_t> initialBlockChoices;
};

// How a picked diamond goes: a white ghost of the gem swells and is gone,
// inside a burst of sparkles.
struct DiamondPop {
  float seconds = 0.16f;
  float scale = 1.9f;
  int sparkles = 14;
};

class LevelCatalog {
 public:
  // Reads assets/levels.json and the blocks it names. Throws DataError.
  static std::shared_ptr<const LevelCatalog> Load(const std::string& levelsFile = "levels.json");
  // The same from texts (levels file text, and block name -> block file text).
  static std::shared_ptr<const LevelCatalog> FromTexts(const std::string& levelsText,
                                                       const std::map<std::string, std::string>& blockTexts);
  // One block file on its own (the course viewer and tests use it).
  static BlockSpec ParseBlock(const DataNode& root, const std::string& name);

  const LevelSpec& level(Level::LevelMode mode) const;
  const BlockSpec& block(const std::string& name) const;
  const std::map<std::string, BlockSpec>& blocks() const { return _blocks; }

  int32_t diamondPoolWarmCount = 0;
  float diamondRadius = 0.5f;
  Color diamondColour{0.3f, 0.95f, 1.0f, 1.0f};
  DiamondPop diamondPop;
  SpawnRegionSpec spawnRegion, bgSpawnRegion;
  // What the blocks made from this catalogue are drawn with (the scenery tints them).
  std::shared_ptr<CourseMaterials> materials = CourseMaterials::Make();

 private:
  template <class Reader>
  static std::shared_ptr<const LevelCatalog> Read(const DataNode& root, Reader&& readBlock);

  std::vector<LevelSpec> _levels;  // indexed by mode
  std::map<std::string, BlockSpec> _blocks;
};

}  // namespace qm
