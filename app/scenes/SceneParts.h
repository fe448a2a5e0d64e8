#pragma once
// Pieces of the game scene, each built from its data and wired by the game
// scene builder.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/DataFile.h"
#include "platform/core/Math.h"

namespace qm {

class Engine;
class Scene;
class AudioSource;
class AudioClip;
struct MusicCue;
struct MusicSections;
class ParticleSystem;
class ShopInventory;
class CostumePieces;
class GameServices;
class LevelCatalog;
class GameController;
class PlayerController2D;
class SavedSettings;
class MovingObject;
class BestScoreMarker;
class FinishLineMarker;
class SwallowBox;
class Dolly;
class Camera;
class TouchCatcher;
class CourseScenery;
struct GameTexts;

struct GameSounds {
  AudioSource* whoosh = nullptr;   // the rope fired
  AudioSource* release = nullptr;  // the rope let go
  AudioSource* hit = nullptr;
  AudioSource* zap = nullptr;
  AudioSource* grunt = nullptr;
  AudioSource* gem = nullptr;
  AudioSource* splash = nullptr;
  AudioSource* button = nullptr;
  AudioSource* purchaseOk = nullptr;
  AudioSource* purchaseError = nullptr;
  AudioSource* chest = nullptr;
  AudioSource* finishLine = nullptr;
  AudioSource* bestPassed = nullptr;  // the record passed
  AudioSource* music = nullptr;
  // Which of the music's sections to play, and from which metres the run's play.
  std::shared_ptr<MusicCue> musicCue;
  std::vector<float> musicRunFrom;
};

// Clips made on a worker thread, in order (only their samples: clips
// themselves are made here), each handed to its source in the first frame
// after it is ready.
class LateClips : public Component {
 public:
  struct Job {
    AudioSource* source = nullptr;
    std::string name;
    std::function<Pcm()> make;
    // Set for a loop that streams as it plays (the music): made instead.
    std::function<std::shared_ptr<const LoopScore>()> makeLoop;
    // Set for music in sections: made instead.
    std::function<std::shared_ptr<const MusicSections>()> makeMusic;
    // One more take of the source's sound (its pitch varied) rather than its clip.
    bool take = false;
  };
  void Start(std::vector<std::unique_ptr<AudioClip>>& keep, std::vector<Job> jobs);
  // Waits for every clip still being made and hands them over.
  void Finish();
  void Update() override;
  void OnDestroy() override;

 private:
  void HandOver(size_t upTo);
  std::vector<std::unique_ptr<AudioClip>>* _keep = nullptr;
  std::vector<Job> _jobs;
  std::vector<Pcm> _made;
  std::vector<std::shared_ptr<const LoopScore>> _madeLoops;
  std::vector<std::shared_ptr<const MusicSections>> _madeMusic;
  std::atomic<size_t> _ready{0};
  size_t _handed = 0;
  std::future<void> _worker;
};

// Owns the data the scene's components point into, for the life of the scene.
class SceneAssets : public Component {
 public:
  static SceneAssets& Create(Scene& scene);
  DataNode Keep(DataDocument doc);
  // Every kept document read whole: a key nobody read stops the game.
  static void CheckAllRead(Scene& scene);
  std::vector<DataDocument> documents;
  std::vector<std::unique_ptr<AudioClip>> clips;
  std::unique_ptr<ShopInventory> inventory;
  std::unique_ptr<CostumePieces> pieces;
  std::unique_ptr<GameServices> gameServices;
  std::shared_ptr<const LevelCatalog> levels;
  std::unique_ptr<GameTexts> texts;
  GameSounds sounds;
  ~SceneAssets() override;
};

// The UI and animation systems over the outputs the engine opened.
bool SetUpPlatform(Engine& engine, std::string& error);

// The clips are synthesised from assets/sounds.json.
GameSounds& BuildSounds(Scene& scene, SceneAssets& assets);

std::vector<Vector3> RingPoints(float radius, int segments);
ParticleSystem& BuildBurst(Scene& scene, const std::string& name, Color colour, int count);

struct WaterParts {
  Transform* line = nullptr;
  ParticleSystem* splash = nullptr;
  SwallowBox* swallowBox = nullptr;
};
WaterParts BuildWater(Scene& scene, const DataNode& data, Transform& follow, Color colour);
// A splash at the water line, its foam tinted towards a level's water colour.
ParticleSystem& BuildSplash(Scene& scene, const DataNode& data, const std::string& name, Color tint);

// The sky, fog, tints and far ridges that change with distance (assets/looks.json).
CourseScenery& BuildScenery(Scene& scene, SceneAssets& assets, Transform& follow, Camera& camera, float metresPerUnit);

struct MarkerParts {
  BestScoreMarker* best = nullptr;
  FinishLineMarker* finish = nullptr;
};
MarkerParts BuildMarkers(Scene& scene, const DataNode& data, const GameTexts& texts, GameController& game,
                         PlayerController2D& player, SavedSettings& settings, AudioSource* finishSound,
                         AudioSource* bestSound);

// Watches the runs for the headless summary: one entry per run started, with
// its distance in metres, how it ended, the diamonds picked up and what the
// player's model wore.
class RunRecorder : public Component {
 public:
  GameController* game = nullptr;
  PlayerController2D* player = nullptr;
  struct Run {
    double distanceMetres = 0;
    std::string ended = "running";
    int diamonds = 0;
    double startedAt = 0, endedAt = -1;  // game time
    // The suit's material and the pack on the model, as places in names().
    size_t wearing = 0, carrying = 0;
  };
  // The newest runs are kept, this many, in room made up front, and what
  // they wore by name from a short list: a session of thousands of runs
  // holds the same memory as one of a few hundred. The summary says how many
  // older runs it no longer lists.
  static constexpr size_t kRunsKept = 256;
  RunRecorder() {
    _runs.reserve(kRunsKept);
    _names.emplace_back();
  }
  const std::vector<Run>& runs() const { return _runs; }
  // What runs wore, each name once; the first is "" (nothing).
  const std::vector<std::string>& names() const { return _names; }
  size_t runsDropped() const { return _dropped; }
  void Update() override;
  void WriteSummary(nlohmann::json& j) const;

 private:
  size_t NameIndex(const std::string& name);

  std::vector<Run> _runs;
  std::vector<std::string> _names;
  size_t _dropped = 0;
  bool _wasPlaying = false;
};

}  // namespace qm
