/*
 * Lays a course block by block at a moving cursor, one for obstacles and gaps and one for
 * backgrounds, and parks blocks left behind so they can be laid again. UpdateLevel drives both
 * tracks: it recycles first, then places blocks until the cursor leaves the spawn region.
 * InstantiateBlock works from a signed choice, where 0 and up is an obstacle and a negative number
 * a space block, and takes an instance from the matching pool. Start must run first, since it
 * sorts the definitions that pools and choices index. ResetCourse rewinds cursors and choice state
 * but keeps the pools.
 */
#include "game/level/Level.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/ExecutionOrder.h"
#include "game/level/BgBlock.h"
#include "game/level/LevelBlock.h"
#include "game/level/StartBlock.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace qm {

namespace {

// Live lists hold at most a screenful of blocks; reserving up front keeps
// steady play free of allocations.
constexpr size_t kEnabledListCapacity = 64;

enum GapKind : int8_t { kShort, kMid, kBig };

// Previous exit (row) against the next entry (column): equal heights or an
// open side take the short gap, one step of height the mid gap, High against
// Low the big gap.
constexpr GapKind kGapTable[4][4] = {
    /* High */ {kShort, kMid, kBig, kShort},
    /* Mid  */ {kMid, kShort, kMid, kShort},
    /* Low  */ {kBig, kMid, kShort, kShort},
    /* Open */ {kShort, kShort, kShort, kShort},
};

// The mission seed times the position index, in float as the seed is stored,
// truncated toward zero and saturated to int32.
int32_t SeedFor(float missionSeed, int32_t cursorIdx) {
  // A seed of 1000.5 at place 3 gives 3001.5, which is cut to 3001.
  float product = missionSeed * static_cast<float>(cursorIdx);
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(product)) return 0;
  // The bound is 2^31 because the int32 maximum has no exact float; casting a float at or past it
  // is undefined.
  if (product >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (product <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(product);
}

// An endless course's draw for the block at `cursorIdx`: a mix of the run's
// seed and the place, so that the course depends on nothing else.
int32_t RunSeedFor(int32_t runSeed, int32_t cursorIdx) {
  // Unsigned products wrap on overflow, where the same ones in int32 would be undefined.
  uint32_t h = static_cast<uint32_t>(runSeed) * 2654435761u ^ static_cast<uint32_t>(cursorIdx) * 2246822519u;
  h ^= h >> 15;
  h *= 2654435761u;
  // Clearing the top bit keeps the seed at zero or above.
  return static_cast<int32_t>(h & 0x7FFFFFFF);
}

// A fresh seed for the next endless run, from the session's sequence.
int32_t NewRunSeed(Random& random) { return random.Range(1, 0x7FFFFFFF); }

bool StrictlyInside(float v, float centre, float half) { return centre - half < v && v < centre + half; }

}  // namespace

int Level::executionOrder() const { return ExecutionOrder::Level; }

void Level::Start() {
  // A second pass would renumber unsortedIndex from the sorted order, translate
  // initialBlockChoices again and build the pools anew.
  if (_setUp) return;
  _setUp = true;
  _runSeed = NewRunSeed(scene().random());
  _choiceQueue = {0, 0};
  _nextChoicePtr = -1;
  _enabledBlocks.reserve(kEnabledListCapacity);
  _enabledBgBlocks.reserve(kEnabledListCapacity);

  for (size_t i = 0; i < blockDefs.size(); ++i) {
    blockDefs[i].unsortedIndex = static_cast<int32_t>(i);
    blockDefs[i].nextSpawnableAtPos = 0;
  }
  // Stable, so that definitions with equal thresholds keep their authored
  // order on every run.
  std::stable_sort(blockDefs.begin(), blockDefs.end(),
                   [](const Block& a, const Block& b) { return a.activeAfterDistance > b.activeAfterDistance; });
  // With the highest thresholds first, the unlocked definitions are the tail from _minBlockIndex
  // on. Thresholds 0, 100, 300 sort to 300, 100, 0 and start at index 2, so only the last one can
  // be drawn at first.
  _minBlockIndex = static_cast<int32_t>(blockDefs.size()) - 1;
  std::stable_sort(spaceRules.begin(), spaceRules.end(), [](const SpaceRule& a, const SpaceRule& b) {
    return a.activeAfterDistance < b.activeAfterDistance;
  });
  _currentSpaceRule = 0;

  // The choices are written as authored indices and must follow the definitions to their sorted
  // places. Negative entries name space blocks, which are not sorted, and stay as they are.
  for (int32_t& v : initialBlockChoices) {
    if (v < 0) continue;
    for (size_t j = 0; j < blockDefs.size(); ++j)
      if (blockDefs[j].unsortedIndex == v) {
        v = static_cast<int32_t>(j);
        // Going on would compare the translated value again: with two definitions swapped by the
        // sort, authored 1 becomes 0 and would then match authored 0 and turn back into 1.
        break;
      }
  }

  SceneObject& holder = scene().CreateObject(gameObject().name + " object pool");
  // Under an inactive parent a block is not live, whatever its own active flag says; TakeFromPool
  // relies on this.
  holder.SetActive(false);
  _poolParent = &holder.transform();
  auto warm = [&](std::vector<LevelBlock*>& pool, const Template& prefab, int count) {
    // A negative count would become a huge size_t, hence the clamp. The two spare places leave
    // room for instances added during play.
    pool.reserve(static_cast<size_t>(std::max(count, 0)) + 2);
    for (int k = 0; k < count; ++k) {
      SceneObject& o = scene().Instantiate(prefab, _poolParent, true);
      // Must come before SetLevel, which would list an active block and give it diamonds while it
      // still waits in the pool.
      o.SetActive(false);
      LevelBlock* b = o.GetComponent<LevelBlock>();
      b->SetLevel(this, diamondSpawner);
      pool.push_back(b);
    }
  };
  // Pools run parallel to the definitions, so they can be filled only once the sort has settled
  // the indices.
  instancePools.assign(blockDefs.size(), {});
  for (size_t i = 0; i < blockDefs.size(); ++i)
    warm(instancePools[i], blockDefs[i].prefab, blockDefs[i].cacheWarmCount);
  instanceSpacePools.assign(spaceBlockDefs.size(), {});
  for (size_t i = 0; i < spaceBlockDefs.size(); ++i)
    warm(instanceSpacePools[i], spaceBlockDefs[i].prefab, spaceBlockDefs[i].cacheWarmCount);

  SceneObject& bgHolder = scene().CreateObject(gameObject().name + " bg object pool");
  bgHolder.SetActive(false);
  _poolBgParent = &bgHolder.transform();
  instanceBgPools.assign(bgBlockDefs.size(), {});
  for (size_t i = 0; i < bgBlockDefs.size(); ++i) {
    instanceBgPools[i].reserve(static_cast<size_t>(std::max(bgBlockDefs[i].count, 0)) + 2);
    for (int k = 0; k < bgBlockDefs[i].count; ++k) {
      SceneObject& o = scene().Instantiate(bgBlockDefs[i].prefab, _poolBgParent, true);
      o.SetActive(false);
      BgBlock* bg = o.GetComponent<BgBlock>();
      bg->level = this;
      instanceBgPools[i].push_back(bg);
    }
  }

  _cursor = Vector3::zero();
  _cursorBg = Vector3::zero();
  _cursorIdx = 0;
  _cursorBgIdx = 0;
  _lastGateExit = GateHeight::Open;
}

void Level::UpdateLevel() {
  if (!_setUp) return;
  if (spawnRegion) {
    // Recycling before placing lets blocks parked now be laid again in the same call.
    RecycleBehind(*spawnRegion);
    Vector3 p = spawnRegion->position(), s = spawnRegion->lossyScale();
    if (StrictlyInside(_cursor.z, p.z, s.z)) {
      // With the region at x 20 and scale 30, a cursor at 45 takes a block of width 10 and moves
      // to 55, past the face at 50, which ends the loop.
      while (StrictlyInside(_cursor.x, p.x, s.x) && StrictlyInside(_cursor.y, p.y, s.y)) {
        LevelBlock* b = InstantiateBlock(levelMode != LevelMode::MainMode);
        // Written as a negation so that a NaN width is caught too.
        if (!(b->xSize > 0)) {
          // A block without width would hold the cursor here for ever.
          EngineLog::Error(Str("Level ", gameObject().name, ": block '", b->gameObject().name, "' has no width"));
          break;
        }
        _cursor.x += b->xSize;
        // Advanced after the placement, because InstantiateBlock and the onBlockPlaced listener
        // read the index as the place being laid.
        _cursorIdx += 1;
      }
    }
  }
  if (bgSpawnRegion) {
    RecycleBgBehind(*bgSpawnRegion);
    Vector3 p = bgSpawnRegion->position(), s = bgSpawnRegion->lossyScale();
    if (StrictlyInside(_cursorBg.z, p.z, s.z)) {
      while (StrictlyInside(_cursorBg.x, p.x, s.x) && StrictlyInside(_cursorBg.y, p.y, s.y)) {
        BgBlock* b = InstantiateBgBlock();
        if (!(b->xSize > 0)) {
          EngineLog::Error(Str("Level ", gameObject().name, ": background '", b->gameObject().name, "' has no width"));
          break;
        }
        _cursorBg.x += b->xSize;
        _cursorBgIdx += 1;
      }
    }
  }
}

void Level::RecycleBehind(Transform& region) {
  float leftFace = region.position().x - region.lossyScale().x;
  // Walks backwards because disabling a block erases it from this very list. The size test inside
  // covers the case where more than one entry goes at once.
  for (int i = static_cast<int>(_enabledBlocks.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(_enabledBlocks.size())) continue;
    LevelBlock* b = _enabledBlocks[static_cast<size_t>(i)];
    // Compares the block's right edge: at x -30 with width 10 it ends at -20 and is parked once
    // the face has passed that point.
    if (b->transform().position().x + b->xSize < leftFace) {
      b->gameObject().SetActive(false);  // its disable work unlists it and returns its diamonds
      b->transform().SetParent(_poolParent, true);
    }
  }
}

void Level::RecycleBgBehind(Transform& region) {
  float leftFace = region.position().x - region.lossyScale().x;
  for (int i = static_cast<int>(_enabledBgBlocks.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(_enabledBgBlocks.size())) continue;
    BgBlock* b = _enabledBgBlocks[static_cast<size_t>(i)];
    if (b->transform().position().x + b->xSize < leftFace) {
      b->gameObject().SetActive(false);
      b->transform().SetParent(_poolBgParent, true);
    }
  }
}

// The block is made live first and moved to the cursor afterwards, so the listener hears of it
// only when it stands in place. The caller advances the cursor.
LevelBlock* Level::InstantiateBlock(bool useMissionSeed) {
  LevelBlock* block = nullptr;
  if (_cursorIdx == 0) {
    ReplaceStartBlock();
    SceneObject& o = scene().Instantiate(startBlockPrefab, &transform());
    _startBlock = o.GetComponent<StartBlock>();
    block = o.GetComponent<LevelBlock>();
    block->SetLevel(this, diamondSpawner);
  } else {
    int32_t c;
    // Place 0 is the start block, so place 1 takes the first initial choice. Initial choices
    // bypass MakeObstacleChoice and leave the gate height, the repeat spacing and the gap queue
    // untouched.
    size_t p = static_cast<size_t>(_cursorIdx - 1);
    if (clearBlocksOnlyTesting)
      c = 0;
    else if (p < initialBlockChoices.size())
      c = initialBlockChoices[p];
    else
      c = MakeObstacleChoice(useMissionSeed);
    // Space blocks are coded as -1 for the first, -2 for the second and so on, which leaves 0 free
    // for the first obstacle: -3 gives index 2.
    if (c < 0) {
      size_t s = static_cast<size_t>(-c - 1);
      block = TakeFromPool(instanceSpacePools[s], spaceBlockDefs[s].prefab);
    } else {
      size_t s = static_cast<size_t>(c);
      block = TakeFromPool(instancePools[s], blockDefs[s].prefab);
    }
  }
  block->transform().SetPosition(_cursor);
  if (onBlockPlaced) onBlockPlaced(*block);
  return block;
}

// A pool lists its instances whether in use or not; the block's own active flag tells which are
// free. That is why recycling must clear the flag as well as reparent.
LevelBlock* Level::TakeFromPool(std::vector<LevelBlock*>& pool, const Template& prefab) {
  for (LevelBlock* b : pool) {
    if (b->gameObject().activeSelf()) continue;
    b->gameObject().SetActive(true);
    b->transform().SetParent(&transform(), true);  // goes live here: registers and borrows diamonds
    return b;
  }
  SceneObject& o = scene().Instantiate(prefab, &transform());
  LevelBlock* b = o.GetComponent<LevelBlock>();
  // An active block is listed and given its diamonds inside this call, since its enable work does
  // nothing until a level is set.
  b->SetLevel(this, diamondSpawner);
  pool.push_back(b);
  return b;
}

// A new start block is made for every run. The previous run's one is parked
// and never used again, so it goes rather than piling up run after run.
void Level::ReplaceStartBlock() {
  if (!_startBlock) return;
  SceneObject& old = _startBlock->gameObject();
  // The pointer is cleared before the object goes, so nothing run by the disable or the destroy
  // finds it through the level.
  _startBlock = nullptr;
  // A start block still live has to be disabled here so that it is unlisted and its diamonds go
  // back to the pool before it is destroyed.
  if (old.activeSelf()) old.SetActive(false);
  scene().Destroy(old);
}

void Level::ReplaceStartBgBlock() {
  if (!_startBgObject) return;
  SceneObject& old = *_startBgObject;
  _startBgObject = nullptr;
  if (old.activeSelf()) old.SetActive(false);
  scene().Destroy(old);
}

// Returns the signed code InstantiateBlock expects. The order of the tests matters: run-out first,
// then a queued gap, and only then a new draw. With length 500 and scale 0.5 the run-out starts at
// distance 496, which is world x 992.
int Level::MakeObstacleChoice(bool useMissionSeed) {
  const float scale = DistanceScale();
  const float a = _cursor.x * scale;

  // Run-out: the end of a mission is nothing but the run-out block; a queued
  // gap is dropped.
  if (levelLength >= 1 && a >= static_cast<float>(levelLength) - 8.0f * scale) return -(kRunOutSpaceBlock + 1);

  // Pops the queue; a gap handed out here draws nothing and leaves the spacing and the gate height
  // alone.
  if (_nextChoicePtr >= 0) return _choiceQueue[static_cast<size_t>(_nextChoicePtr--)];

  const int32_t count = static_cast<int32_t>(blockDefs.size());
  // The comparison is strict and the index only goes down during a course. With sorted thresholds
  // 300, 100, 0 it is still 2 at distance 100 and becomes 1 just beyond. The last definition can
  // be drawn whatever its threshold.
  while (_minBlockIndex > 0 &&
         a > static_cast<float>(blockDefs[static_cast<size_t>(_minBlockIndex - 1)].activeAfterDistance))
    --_minBlockIndex;

  int32_t b = _minBlockIndex;
  // An endless course draws from its own seed, and leaves the session's
  // sequence as it found it.
  Random endless;
  if (!useMissionSeed) endless.InitState(RunSeedFor(_runSeed, _cursorIdx));
  Random& random = useMissionSeed ? scene().random() : endless;
  // The limit makes the loop end even when every unlocked block is still too close to its last
  // use; the fifth draw then stands, so the spacing is a preference and not a guarantee.
  for (int draw = 0; draw < 5; ++draw) {
    if (useMissionSeed) random.InitState(SeedFor(MissionSeed(), _cursorIdx));
    b = random.Range(_minBlockIndex, count);
    if (blockDefs[static_cast<size_t>(b)].nextSpawnableAtPos < a) break;
  }
  Block& chosen = blockDefs[static_cast<size_t>(b)];
  // Drawn at distance 120 with a minimum of 50, the block counts as available again only beyond
  // 170.
  chosen.nextSpawnableAtPos = a + chosen.minDistBetweenSameBlocks;

  const int32_t rules = static_cast<int32_t>(spaceRules.size());
  // Moves forward only, which works because Start sorted the rules by rising threshold.
  while (_currentSpaceRule < rules - 1 &&
         a > static_cast<float>(spaceRules[static_cast<size_t>(_currentSpaceRule + 1)].activeAfterDistance))
    ++_currentSpaceRule;

  // The heights index the table directly, so values outside 0 to 3 give no gap. An exit of High
  // (0) against an entry of Low (2) picks the rule's big gap.
  const int l = static_cast<int>(_lastGateExit), e = static_cast<int>(chosen.entryHeight);
  if (rules > 0 && l >= 0 && l <= 3 && e >= 0 && e <= 3) {
    const SpaceRule& rule = spaceRules[static_cast<size_t>(_currentSpaceRule)];
    int32_t g = 0;
    switch (kGapTable[l][e]) {
      case kShort: g = rule.shortGap; break;
      case kMid: g = rule.midGap; break;
      case kBig: g = rule.bigGap; break;
    }
    // The queue is empty whenever a draw is reached, so at most one gap waits at a time. Rules
    // count space blocks from 1, so gap 3 is stored as -3 and becomes index 2.
    if (g != 0 && _nextChoicePtr + 1 < static_cast<int32_t>(_choiceQueue.size())) {
      _nextChoicePtr += 1;
      _choiceQueue[static_cast<size_t>(_nextChoicePtr)] = -g;
    }
  }
  _lastGateExit = chosen.exitHeight;
  return b;
}

// The index is drawn and enters the history even at place 0, where the start backdrop is laid
// instead of the drawn one.
BgBlock* Level::InstantiateBgBlock() {
  const int32_t n = static_cast<int32_t>(bgBlockDefs.size());
  int32_t d;
  // The endless backdrop comes from the run's seed too, so that a replay
  // shows the same scenery.
  Random endless;
  const bool own = levelMode == LevelMode::MainMode;
  // Altering the seed keeps the scenery from repeating the obstacle track's draws at equal
  // indices.
  if (own) endless.InitState(RunSeedFor(_runSeed ^ 0x5bd1e995, _cursorBgIdx));
  Random& random = own ? endless : scene().random();
  // Needs at least three definitions to be sure of ending: with 0 and 1 in the history, only 2
  // gets out of the loop.
  do {
    d = random.Range(0, n);
  } while (d == _bgBlockHistoryBack1 || d == _bgBlockHistoryBack2);
  _bgBlockHistoryBack2 = _bgBlockHistoryBack1;
  _bgBlockHistoryBack1 = d;

  BgBlock* bg = nullptr;
  if (_cursorBgIdx == 0) {
    ReplaceStartBgBlock();
    SceneObject& o = scene().Instantiate(startBgBlockPrefab, &transform());
    _startBgObject = &o;
    bg = o.GetComponent<BgBlock>();
    bg->level = this;
    _enabledBgBlocks.push_back(bg);
  } else {
    auto& pool = instanceBgPools[static_cast<size_t>(d)];
    for (BgBlock* b : pool) {
      if (b->gameObject().activeSelf()) continue;
      b->gameObject().SetActive(true);
      b->transform().SetParent(&transform(), true);  // its enable work lists it
      bg = b;
      break;
    }
    if (!bg) {
      SceneObject& o = scene().Instantiate(bgBlockDefs[static_cast<size_t>(d)].prefab, &transform());
      bg = o.GetComponent<BgBlock>();
      bg->level = this;
      // A fresh instance had no level when it was created, so it is listed by hand here, unlike
      // one taken from the pool.
      _enabledBgBlocks.push_back(bg);
      pool.push_back(bg);
    }
  }
  bg->transform().SetPosition(_cursorBg);
  return bg;
}

void Level::ResetLevel() {
  // Drawn in every case, so that the session's sequence goes on the same.
  _runSeed = NewRunSeed(scene().random());
  if (runSeedSource && levelMode == LevelMode::MainMode)
    if (const std::optional<int32_t> given = runSeedSource()) _runSeed = *given;
  ResetCourse();
}

// Draws nothing from the session's sequence, unlike ResetLevel.
void Level::UseRunSeed(int32_t seed) {
  _runSeed = seed;
  ResetCourse();
}

int32_t Level::CourseSeed() const {
  return levelMode == LevelMode::MainMode ? _runSeed : static_cast<int32_t>(MissionSeed());
}

// Parks the live blocks of both tracks and returns the choice state to what Start left. The sorted
// definitions, the pools and the run seed stay, so the same seed lays the same endless obstacles
// again.
void Level::ResetCourse() {
  for (int i = static_cast<int>(_enabledBlocks.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(_enabledBlocks.size())) continue;
    LevelBlock* b = _enabledBlocks[static_cast<size_t>(i)];
    b->gameObject().SetActive(false);
    b->transform().SetParent(_poolParent, true);
  }
  for (int i = static_cast<int>(_enabledBgBlocks.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(_enabledBgBlocks.size())) continue;
    BgBlock* b = _enabledBgBlocks[static_cast<size_t>(i)];
    b->gameObject().SetActive(false);
    b->transform().SetParent(_poolBgParent, true);
  }

  _cursor = Vector3::zero();
  _cursorBg = Vector3::zero();
  _cursorIdx = 0;
  _cursorBgIdx = 0;
  _lastGateExit = GateHeight::Open;
  _currentSpaceRule = 0;
  _nextChoicePtr = -1;
  _minBlockIndex = static_cast<int32_t>(blockDefs.size()) - 1;
  _bgBlockHistoryBack1 = -1;
  _bgBlockHistoryBack2 = -1;
  // Marks left from the last run would hold blocks back near the start of the new one.
  for (Block& b : blockDefs) b.nextSpawnableAtPos = 0;

  // Still the previous run's start block; a new one replaces it when place 0 is next laid.
  if (_startBlock) _startBlock->ResetStartBlock();
}

void Level::OnStarted() {
  if (_startBlock) _startBlock->OnStarted();
}

void Level::OnBlockEnable(LevelBlock& b) { _enabledBlocks.push_back(&b); }

// A block that is not listed is ignored, which happens for each pooled block when SetLevel first
// meets it inactive.
void Level::OnBlockDisable(LevelBlock& b) {
  auto it = std::find(_enabledBlocks.begin(), _enabledBlocks.end(), &b);
  if (it != _enabledBlocks.end()) _enabledBlocks.erase(it);
}

void Level::OnBgBlockEnable(BgBlock& b) { _enabledBgBlocks.push_back(&b); }

void Level::OnBgBlockDisable(BgBlock& b) {
  auto it = std::find(_enabledBgBlocks.begin(), _enabledBgBlocks.end(), &b);
  if (it != _enabledBgBlocks.end()) _enabledBgBlocks.erase(it);
}

}  // namespace qm
