#pragma once
// The course generator. Lays prepared blocks end to end along +x on two
// tracks (obstacles and gaps; backgrounds), choosing obstacles by gate
// heights, distance thresholds and a minimum spacing between repeats, and
// recycles blocks that fall behind through per-definition pools.
//
// One Level per game mode; the game controller advances only the current one.
// Mission levels draw their obstacles from the day's mission seed, so every
// retry of that day's mission meets the same course.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/LevelMode.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace qm {

class BgBlock;
class DiamondPool;
class LevelHost;
class LevelBlock;
class SavedSettings;
class StartBlock;

class Level : public Component {
 public:
  enum class GateHeight : int32_t { High = 0, Mid = 1, Low = 2, Open = 3 };
  using LevelMode = qm::LevelMode;

  struct Block {
    Template prefab;
    int32_t cacheWarmCount = 0;
    int32_t activeAfterDistance = 0;
    GateHeight entryHeight = GateHeight::Open;
    GateHeight exitHeight = GateHeight::Open;
    int32_t unsortedIndex = 0;
    float minDistBetweenSameBlocks = 0;
    float nextSpawnableAtPos = 0;
  };
  struct SpaceBlock {
    Template prefab;
    int32_t cacheWarmCount = 0;
  };
  // Gap sizes name space blocks counted from 1; 0 places no gap.
  struct SpaceRule {
    int32_t bigGap = 0;
    int32_t midGap = 0;
    int32_t shortGap = 0;
    int32_t activeAfterDistance = 0;
  };
  struct BlockBg {
    Template prefab;
    int32_t count = 0;
  };

  // The mission run-out is always this space block (counted from 0).
  static constexpr int kRunOutSpaceBlock = 7;

  // --- editor-set ---
  LevelMode levelMode = LevelMode::MainMode;
  std::vector<SpaceRule> spaceRules;
  SavedSettings* settings = nullptr;
  DiamondPool* diamondSpawner = nullptr;
  Template startBgBlockPrefab;
  Template startBlockPrefab;
  std::vector<SpaceBlock> spaceBlockDefs;
  std::vector<Block> blockDefs;
  std::vector<BlockBg> bgBlockDefs;
  Color waterColour{45.0f / 255.0f, 243.0f / 255.0f, 91.0f / 255.0f, 1.0f};
  std::vector<int32_t> initialBlockChoices;
  Transform* spawnRegion = nullptr;
  Transform* bgSpawnRegion = nullptr;
  bool clearBlocksOnlyTesting = false;
  LevelHost* game = nullptr;
  int32_t levelLength = 0;

  // --- run-time pools (public as the editor shows them) ---
  std::vector<std::vector<LevelBlock*>> instancePools;
  std::vector<std::vector<LevelBlock*>> instanceSpacePools;
  std::vector<std::vector<BgBlock*>> instanceBgPools;

  int executionOrder() const override;
  void Start() override;

  void UpdateLevel();
  // Back to the start of an empty course; an endless course draws a new
  // seed of its own for the next run.
  void ResetLevel();
  // The same, on a course made from `seed` (a replay of a run).
  void UseRunSeed(int32_t seed);
  // Where a new endless run's seed may come from (a world board's ticket);
  // nullopt, or none set, keeps the session's own draw.
  std::function<std::optional<int32_t>()> runSeedSource;
  // Heard as each block is laid, in place; the first of a course is the
  // start block (cursorIdx() 0 while heard).
  std::function<void(const LevelBlock&)> onBlockPlaced;
  // What the course is made from: the run's own seed (endless) or the
  // day's mission seed.
  int32_t CourseSeed() const;
  void OnStarted();

  void OnBlockEnable(LevelBlock& b);
  void OnBlockDisable(LevelBlock& b);
  void OnBgBlockEnable(BgBlock& b);
  void OnBgBlockDisable(BgBlock& b);

  int EnabledBlockCount() const { return static_cast<int>(_enabledBlocks.size()); }
  int EnabledBgBlockCount() const { return static_cast<int>(_enabledBgBlocks.size()); }

  // Read-only views for the HUD, tools and tests.
  const std::vector<LevelBlock*>& enabledBlocks() const { return _enabledBlocks; }
  const std::vector<BgBlock*>& enabledBgBlocks() const { return _enabledBgBlocks; }
  Vector3 cursor() const { return _cursor; }
  Vector3 cursorBg() const { return _cursorBg; }
  int cursorIdx() const { return _cursorIdx; }
  int cursorBgIdx() const { return _cursorBgIdx; }
  int minBlockIndex() const { return _minBlockIndex; }
  int currentSpaceRule() const { return _currentSpaceRule; }
  GateHeight lastGateExit() const { return _lastGateExit; }
  StartBlock* startBlock() const { return _startBlock; }
  Transform* poolParent() const { return _poolParent; }
  Transform* poolBgParent() const { return _poolBgParent; }
  bool started() const { return _setUp; }

  // The two numbers the level reads from other components.
  float DistanceScale() const;
  float MissionSeed() const;

  // Exposed so that tests and the soak can drive single placements.
  LevelBlock* InstantiateBlock(bool useMissionSeed);
  int MakeObstacleChoice(bool useMissionSeed);
  BgBlock* InstantiateBgBlock();

 private:
  LevelBlock* TakeFromPool(std::vector<LevelBlock*>& pool, const Template& prefab);
  void RecycleBehind(Transform& region);
  void RecycleBgBehind(Transform& region);
  void ReplaceStartBlock();
  void ReplaceStartBgBlock();
  void ResetCourse();

  GateHeight _lastGateExit = GateHeight::Open;
  int32_t _runSeed = 1;
  int32_t _bgBlockHistoryBack1 = -1;
  int32_t _bgBlockHistoryBack2 = -1;
  int32_t _cursorIdx = 0;
  int32_t _cursorBgIdx = 0;
  Vector3 _cursor;
  Vector3 _cursorBg;
  Transform* _poolParent = nullptr;
  Transform* _poolBgParent = nullptr;
  std::array<int32_t, 2> _choiceQueue{};
  int32_t _nextChoicePtr = -1;
  int32_t _minBlockIndex = 0;
  int32_t _currentSpaceRule = 0;
  StartBlock* _startBlock = nullptr;
  SceneObject* _startBgObject = nullptr;
  std::vector<LevelBlock*> _enabledBlocks;
  std::vector<BgBlock*> _enabledBgBlocks;
  bool _setUp = false;
};

}  // namespace qm
