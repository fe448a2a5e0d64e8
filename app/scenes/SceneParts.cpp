/*
 * Builds the parts that scenes share: platform systems, sounds and music, water, scenery, the
 * best-score and finish markers, and a record of the runs played. The builders read checked data,
 * create objects and connect them to the player, camera and game passed in. SetUpPlatform belongs
 * before BuildSounds, which makes silent clips if it finds no audio system, and the water must
 * exist before the scenery looks for it. Sound data is read on the calling thread, the samples are
 * made on a worker, and LateClips attaches the finished clips back on the scene's thread.
 */
#include "app/scenes/SceneParts.h"

#include "game/GameTexts.h"

#include <chrono>
#include <cmath>

#include "app/scenes/MusicScore.h"

#include "game/catalogue/CostumePieces.h"
#include "game/catalogue/ShopInventory.h"
#include "game/flow/GameController.h"
#include "game/level/BestScoreMarker.h"
#include "game/level/BlockTemplates.h"
#include "game/level/FinishLineMarker.h"
#include "game/level/LevelCatalog.h"
#include "game/level/SwallowBox.h"
#include "game/player/PlayerAttachments.h"
#include "game/player/PlayerController2D.h"
#include "game/progress/SavedSettings.h"
#include "game/scenery/CourseScenery.h"
#include "game/scenery/ParticleEventTrigger.h"
#include "game/scenery/ShowPlaneXz.h"
#include "game/scenery/WaterSurface.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/app/Engine.h"
#include "platform/app/Window.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSynth.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldText.h"
#include "platform/services/GameServices.h"
#include "platform/ui/UiSystem.h"

namespace qm {

SceneAssets& SceneAssets::Create(Scene& scene) { return scene.CreateObject("SceneAssets").AddComponent<SceneAssets>(); }

SceneAssets::~SceneAssets() = default;

// The node comes from the stored document, because the parameter has been moved from. Documents
// kept here are the ones CheckAllRead goes through later.
DataNode SceneAssets::Keep(DataDocument doc) {
  documents.push_back(std::move(doc));
  return documents.back().root();
}

// Call it after the builders have read their data, or entries still to be read would count as
// unread. A scene without SceneAssets is passed over.
void SceneAssets::CheckAllRead(Scene& scene) {
  if (SceneAssets* assets = scene.FindComponent<SceneAssets>(true))
    for (const DataDocument& d : assets->documents) d.CheckAllRead();
}

bool SetUpPlatform(Engine& engine, std::string& error) {
  Scene& scene = engine.scene();
  // The engine opened the drawing (on the window, or offscreen and drawn only
  // for screenshots when headless) and the sound; the game adds its UI and
  // animation on top.
  const RenderSystem& rs = RenderSystem::Ensure(scene);
  // An output that is still opening is accepted, so a true result does not mean that device() is
  // already set.
  if (!rs.device() && !rs.opening()) {
    error = "nothing to draw with: the engine opened no output";
    return false;
  }
  AudioSystem::Ensure(scene);
  UiSystem::Ensure(scene);
  AnimationSystem::Ensure(scene);
  return true;
}

namespace {

// Keeps an object level with a target along x only (the water surface).
class FollowX : public Component {
 public:
  Transform* target = nullptr;
  // Runs in the late update so that it picks up the target's position after the frame's ordinary
  // updates. Its own y and z are kept, and without a target it stays put.
  void LateUpdate() override {
    if (!target) return;
    Vector3 p = transform().position();
    transform().SetPosition({target->position().x, p.y, p.z});
  }
};

// The wave and the six numbers from duration to decay are required. Noise, its cutoff and the
// vibrato may be left out and then take the defaults given here.
AudioSynth::Tone ToneFrom(const DataNode& n) {
  AudioSynth::Tone t;
  const std::string wave = n.String("wave");
  if (wave == "sine")
    t.wave = AudioSynth::Wave::Sine;
  else if (wave == "square")
    t.wave = AudioSynth::Wave::Square;
  else if (wave == "triangle")
    t.wave = AudioSynth::Wave::Triangle;
  else if (wave == "saw")
    t.wave = AudioSynth::Wave::Saw;
  else if (wave == "noise")
    t.wave = AudioSynth::Wave::Noise;
  else
    n["wave"].Fail("must be one of sine, square, triangle, saw, noise");
  t.duration = n.FloatIn("duration", 0.001f, 10.0f);
  t.startHz = n.FloatIn("startHz", 1, 20000);
  t.endHz = n.FloatIn("endHz", 1, 20000);
  t.volume = n.FloatIn("volume", 0, 1);
  t.attack = n.FloatIn("attack", 0, 10.0f);
  t.decay = n.FloatIn("decay", 0.001f, 10.0f);
  t.noise = n.has("noise") ? n.FloatIn("noise", 0, 1) : 0.0f;
  t.noiseCutoff = n.has("noiseCutoff") ? n.FloatIn("noiseCutoff", 0, 1) : 0.3f;
  t.vibratoHz = n.FloatOr("vibratoHz", 0);
  t.vibratoDepth = n.FloatOr("vibratoDepth", 0);
  return t;
}

}  // namespace

// Takes over the jobs and starts the worker at once. The clip list is kept by address, so it must
// outlive this component. Call it once per object, since the count of clips handed over is not set
// back.
void LateClips::Start(std::vector<std::unique_ptr<AudioClip>>& keep, std::vector<Job> jobs) {
  _keep = &keep;
  _jobs = std::move(jobs);
  _made.clear();
  // The result lists get their full size before the worker starts. It then writes into existing
  // slots, and no list reallocates while two threads use it.
  _made.resize(_jobs.size());
  _madeLoops.clear();
  _madeLoops.resize(_jobs.size());
  _madeMusic.clear();
  _madeMusic.resize(_jobs.size());
  // The worker writes job k's samples, then says k + 1 are ready; this
  // thread reads only below that count.
  _worker = std::async(std::launch::async, [this] {
    for (size_t k = 0; k < _jobs.size(); ++k) {
      // Music comes before a loop, and a loop before plain samples. A job with neither of the
      // first two must have make set.
      if (_jobs[k].makeMusic)
        _madeMusic[k] = _jobs[k].makeMusic();
      else if (_jobs[k].makeLoop)
        _madeLoops[k] = _jobs[k].makeLoop();
      else
        _made[k] = _jobs[k].make();
      // The release store pairs with the acquire load in Update and Finish, so the samples are
      // visible to the reader before the count is. After job 0 the count is 1, which lets HandOver
      // take slot 0 and no more.
      _ready.store(k + 1, std::memory_order_release);
    }
  });
}

// Continues from where the last call stopped, so a job is handed over once and in job order. When
// nothing new is ready the loop does not run. _handed is not touched by the worker and needs no
// lock.
void LateClips::HandOver(size_t upTo) {
  for (; _handed < upTo; ++_handed) {
    Job& job = _jobs[_handed];
    // The slot that was filled tells the kind of result. Empty plain samples still make a clip
    // through the last branch, so a silent source gets one too.
    if (_madeMusic[_handed])
      _keep->push_back(std::make_unique<AudioClip>(job.name, std::move(_madeMusic[_handed])));
    else if (_madeLoops[_handed])
      _keep->push_back(std::make_unique<AudioClip>(job.name, std::move(_madeLoops[_handed])));
    else
      _keep->push_back(std::make_unique<AudioClip>(job.name, std::move(_made[_handed])));
    // The source holds a plain pointer while the list owns the clip. The clips are held by
    // unique_ptr, so their addresses stay the same when the list grows.
    if (job.take)
      job.source->takes.push_back(_keep->back().get());
    else
      job.source->SetClip(_keep->back().get());
  }
}

void LateClips::Update() { HandOver(_ready.load(std::memory_order_acquire)); }

// Blocks until the worker has done all its jobs, then attaches what is left. If no worker was
// started, the wait is skipped and there is nothing to attach.
void LateClips::Finish() {
  if (_worker.valid()) _worker.wait();
  HandOver(_ready.load(std::memory_order_acquire));
}

void LateClips::OnDestroy() {
  // The worker is not left running past the scene.
  if (_worker.valid()) _worker.wait();
}

GameSounds& BuildSounds(Scene& scene, SceneAssets& assets) {
  DataNode data = assets.Keep(DataDocument::Load("sounds.json"));
  SceneObject& holder = scene.CreateObject("Sounds");
  GameSounds* sounds = &assets.sounds;
  // Headroom on every channel and a limiter on the mix: the sum of the
  // sounds and the music never reaches full scale.
  {
    const DataNode master = data["master"];
    master.AllowOnly({"headroom", "ceiling", "releaseSeconds"});
    AudioSystem::SetMaster(master.FloatIn("headroom", 0.05f, 1), master.FloatIn("ceiling", 0.1f, 0.99f),
                           master.FloatIn("releaseSeconds", 0.005f, 2));
  }
  // The data is read and checked here; the samples are made on a worker,
  // beside the first frames (a sound asked for before its clip is there
  // plays when it arrives).
  std::vector<LateClips::Job> jobs;
  // Counts the sounds as they are made and feeds the seeds of layered ones. Adding or moving a
  // make call therefore changes the seed, and any noise drawn from it, of the layered sounds after
  // it.
  uint32_t index = static_cast<uint32_t>(assets.clips.size());
  auto make = [&](const char* name) {
    // One tone, or layers of tones each from its own moment.
    const DataNode sound = data[name];
    std::vector<AudioSynth::Note> notes;
    // A single tone keeps seed 1. A layered sound uses its index plus 3, read before the index
    // goes up, so the first sound gets 3 if there were no clips yet.
    uint32_t seed = 1;
    if (sound.has("layers")) {
      sound.AllowOnly({"layers", "vary"});
      sound["layers"].RequireSize(1, 16);
      sound["layers"].ForEach([&](const DataNode& layer, size_t) {
        notes.push_back({layer.has("at") ? layer.FloatIn("at", 0, 5) : 0.0f, ToneFrom(layer)});
      });
      seed = index + 3;
    } else {
      notes.push_back({0, ToneFrom(sound)});
    }
    ++index;
    SceneObject& o = scene.CreateObject(name, &holder.transform());
    auto& src = o.AddComponent<AudioSource>();
    // The notes and seed are captured by copy, because the worker runs this after make has
    // returned and its locals are gone.
    jobs.push_back(
        {&src, name, [notes, seed] { return AudioSynth::SequencePcm(notes, 0, seed); }, nullptr, nullptr, false});
    // A sound heard at every press: takes a little higher and lower, at a
    // level that varies a little too.
    if (sound.has("vary")) {
      const DataNode vary = sound["vary"];
      vary.AllowOnly({"pitch", "level", "takes"});
      const float pitch = vary.FloatIn("pitch", 0, 0.25f);
      const int takes = vary.IntIn("takes", 2, 8);
      src.levelJitter = vary.FloatIn("level", 0, 0.5f);
      for (int k = 0; k < takes; ++k) {
        // Spreads the takes evenly from 1 - pitch to 1 + pitch: a pitch of 0.1 with 3 takes gives
        // 0.9, 1.0 and 1.1. At least 2 takes are required above, which keeps the divisor from
        // being zero.
        const float f = 1.0f + pitch * (2.0f * static_cast<float>(k) / static_cast<float>(takes - 1) - 1.0f);
        std::vector<AudioSynth::Note> shifted = notes;
        for (AudioSynth::Note& n : shifted) {
          // A raised pitch is held to the same 20000 Hz limit that ToneFrom sets for the data.
          n.tone.startHz = std::min(20000.0f, n.tone.startHz * f);
          n.tone.endHz = std::min(20000.0f, n.tone.endHz * f);
        }
        LateClips::Job job{&src,    name,    [shifted, seed] { return AudioSynth::SequencePcm(shifted, 0, seed); },
                           nullptr, nullptr, false};
        // Makes HandOver add this clip to the source's takes instead of replacing its main clip.
        job.take = true;
        jobs.push_back(std::move(job));
      }
    }
    // The pointer can be used at once, though the source's clip may arrive some frames later.
    return &src;
  };
  sounds->whoosh = make("whoosh");
  sounds->release = make("release");
  sounds->hit = make("hit");
  sounds->zap = make("zap");
  sounds->grunt = make("grunt");
  sounds->gem = make("gem");
  sounds->splash = make("splash");
  sounds->button = make("button");
  sounds->purchaseOk = make("purchaseOk");
  sounds->purchaseError = make("purchaseError");
  sounds->chest = make("chest");
  sounds->finishLine = make("finishLine");
  sounds->bestPassed = make("bestPassed");

  // The music is composed here (its data checked) and readied after the
  // effects: one pass over each section's loop finds the level, the
  // longest part of the start. It is made into samples as it plays.
  MusicScore score = MusicScore::Compose(data["music"]);
  SceneObject& m = scene.CreateObject("Music", &holder.transform());
  auto& src = m.AddComponent<AudioSource>();
  src.loop = true;
  sounds->musicCue = std::make_shared<MusicCue>();
  // Kept beside the cue because the score itself is local and goes away when this function
  // returns.
  sounds->musicRunFrom = score.runFrom;
  LateClips::Job music{&src, "music", nullptr, nullptr, nullptr, false};
  // The worker gets its own copy of the score, and shares the cue with GameSounds so that both
  // refer to the same object.
  music.makeMusic = [score, cue = sounds->musicCue] { return score.Make(cue); };
  jobs.push_back(std::move(music));
  // Without a sound device nothing is heard: the data is still read and
  // checked above, but no samples are made (the music alone is most of a
  // headless start). The sources keep their clips, empty.
  const AudioSystem* audio = scene.GetSystem<AudioSystem>();
  if (!audio || !audio->hasDevice())
    for (LateClips::Job& job : jobs) {
      // The music job needs a make here as well: with makeMusic cleared, the worker falls through
      // to this function.
      job.make = [] { return Pcm(); };
      job.makeLoop = nullptr;
      job.makeMusic = nullptr;
    }
  auto& late = holder.AddComponent<LateClips>();
  late.Start(assets.clips, std::move(jobs));
  // Headless runs go at many times real speed: their sounds are there from
  // the first frame, so that a run plays the same whenever a clip is done.
  if (Application::headless()) late.Finish();
  sounds->music = &src;
  return *sounds;
}

// The first point is not repeated at the end, so a closed line has to join the last to the first
// itself. With radius 1 and 4 segments the points are (1, 0), (0, 1), (-1, 0) and (0, -1). Zero
// segments give an empty list.
std::vector<Vector3> RingPoints(float radius, int segments) {
  std::vector<Vector3> pts;
  for (int i = 0; i < segments; ++i) {
    float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
    pts.push_back({std::cos(a) * radius, std::sin(a) * radius, 0});
  }
  return pts;
}

// Sets up a single burst of count particles at time 0, spread in all directions, unlit and fading
// to clear. These are starting values: the splash and the confetti overwrite many of them after
// the call.
ParticleSystem& BuildBurst(Scene& scene, const std::string& name, Color colour, int count) {
  SceneObject& o = scene.CreateObject(name);
  auto& ps = o.AddComponent<ParticleSystem>();
  ps.bursts = {{0, count}};
  ps.duration = 0.6f;
  ps.startLifetime = {0.35f, 0.7f};
  ps.startSpeed = {3.0f, 7.0f};
  ps.startSize = {0.12f, 0.22f};
  ps.startColor = colour;
  ps.gravityModifier = 0.6f;
  ps.spreadAngle = 180.0f;
  ps.colorOverLifetime = Gradient({{0, Color::white()}, {1, Color{1, 1, 1, 0}}});
  ps.SetSharedMaterial(Material::Create(name, Color::white()));
  ps.sharedMaterial()->lit = false;
  return ps;
}

// Makes two objects: one marks the water line, and the other carries the moving sheet and the
// swallow box. The follow transform is kept by address and must outlive the water.
WaterParts BuildWater(Scene& scene, const DataNode& data, Transform& follow, Color colour) {
  WaterParts w;
  const float y = data.Float("y");
  SceneObject& water = scene.CreateObject("Water");
  water.transform().SetPosition({0, y, 0});
  w.line = &water.transform();
  // The sheet travels with the player along x; its still surface is the
  // water line. Its object sits lower, where the swallow box hides what sank.
  SceneObject& surface = scene.CreateObject("WaterSurface");
  auto& sheet = surface.AddComponent<WaterSurface>();
  WaterSurface::Shape& shape = sheet.shape;
  shape.width = data.FloatIn("width", 1, 100000);
  shape.depth = data.FloatIn("depth", 1, 100000);
  shape.front = data.FloatIn("front", -50, 50);
  // Measured from the front edge, so the back is at least 1 unit beyond it. A front of -10 and a
  // behind of 60 put it at 50.
  shape.back = shape.front + data.FloatIn("behind", 1, 1000);
  shape.columns = data.IntIn("columns", 1, 256);
  shape.rows = data.IntIn("rows", 1, 64);
  shape.amplitude = data.FloatIn("waveHeight", 0, 5);
  const float swallowDepth = data.FloatIn("swallowDepth", 0, 100);
  // Raises the sheet inside its object by as much as the object is lowered below. With y at -5 and
  // a swallowDepth of 3 the object sits at -8 and the still surface at -5. Change the two
  // together, or the surface leaves the water line.
  shape.surfaceY = swallowDepth;
  surface.transform().SetPosition({0, y - swallowDepth, 0});
  sheet.mesh = std::make_shared<Mesh>();
  // The mesh is built from the shape, so its fields must all be filled in by now.
  WaterSurface::Build(*sheet.mesh, shape);
  sheet.follow = &follow;
  auto material = Material::Create("Water", colour);
  material->lit = false;
  surface.AddComponent<MeshRenderer>(sheet.mesh, material);
  auto& box = surface.AddComponent<SwallowBox>();
  box.ResetSwallowBox(colour);
  w.swallowBox = &box;
  // The surface's extent, for the debug overlay.
  SceneObject& mark = scene.CreateObject("WaterPlane", &water.transform());
  // Centres the mark between front and back: edges at -10 and 50 give a centre of 20 and a length
  // of 60.
  mark.transform().SetLocalPosition({0, 0, (shape.front + shape.back) * 0.5f});
  mark.transform().SetLocalScale({shape.width, 1, shape.back - shape.front});
  mark.AddComponent<ShowPlaneXz>();
  mark.AddComponent<FollowX>().target = &follow;
  w.splash = &BuildSplash(scene, data, "Splash", Color::white());
  return w;
}

// Reads the same data node as the water, and starts from BuildBurst's values to make a narrower,
// faster and heavier upward spray. The colour is three parts splashColour to one part tint, so a
// channel of 0.8 tinted with 0.4 becomes 0.7.
ParticleSystem& BuildSplash(Scene& scene, const DataNode& data, const std::string& name, Color tint) {
  const float y = data.Float("y");
  // Foam: mostly white, a touch of the level's water.
  Color c = Color::Lerp(data["splashColour"].asColor(), tint, 0.25f);
  // The blend mixes alpha too, so it is set back to opaque here.
  c.a = 1.0f;
  ParticleSystem& splash = BuildBurst(scene, name, c, data.IntIn("splashCount", 1, 2000));
  splash.transform().SetPosition({0, y + 0.2f, -1.0f});
  splash.direction = {0, 1, 0};
  splash.spreadAngle = 30.0f;
  splash.startSpeed = {6.0f, 14.0f};
  splash.startSize = {0.25f, 0.55f};
  splash.startLifetime = {0.7f, 1.3f};
  splash.gravityModifier = 1.6f;
  return splash;
}

// assets.levels and its materials must be loaded first, as they are used here without a check. The
// follow transform and the camera are kept by address and must outlive the scenery.
CourseScenery& BuildScenery(Scene& scene, SceneAssets& assets, Transform& follow, Camera& camera, float metresPerUnit) {
  DataNode data = assets.Keep(DataDocument::Load("looks.json"));
  auto& scenery = scene.CreateObject("Scenery").AddComponent<CourseScenery>();
  scenery.looks = CourseLooks::Load(data);
  scenery.follow = &follow;
  scenery.camera = &camera;
  scenery.metresPerUnit = metresPerUnit;
  scenery.rock = assets.levels->materials->rock;
  scenery.roof = assets.levels->materials->roof;
  scenery.backdrop = assets.levels->materials->backdrop;
  scenery.water = scene.FindComponent<WaterSurface>();  // the water is built first
  // Comes last, once the looks, materials, camera and water have been set.
  scenery.Build();
  return scenery;
}

// Builds the record marker with its shatter animation, then the finish marker with its confetti.
// The game, player, settings and sounds are kept by address or reference, so they must live as
// long as the markers.
MarkerParts BuildMarkers(Scene& scene, const DataNode& data, const GameTexts& texts, GameController& game,
                         PlayerController2D& player, SavedSettings& settings, AudioSource* finishSound,
                         AudioSource* bestSound) {
  MarkerParts m;
  auto bar = [&](SceneObject& parent, const char* name, float height, Color c) -> SceneObject& {
    SceneObject& o = scene.CreateObject(name, &parent.transform());
    o.transform().SetLocalPosition({0, 0, 0.6f});
    auto mat = Material::Create(name, c);
    mat->lit = false;
    o.AddComponent<MeshRenderer>(MeshBuilder::Box({0.18f, height, 0.05f}), mat);
    return o;
  };
  auto label = [&](SceneObject& parent, const char* name, const std::string& text, float y, Color c) -> SceneObject& {
    SceneObject& o = scene.CreateObject(name, &parent.transform());
    o.transform().SetLocalPosition({0, y, 0.5f});
    auto& t = o.AddComponent<WorldText>();
    t.text = text;
    t.fontSize = 0.8f;
    t.color = c;
    return o;
  };

  SceneObject& best = scene.CreateObject("BestScoreMarker");
  const Color bestColour = data["bestColour"].asColor();
  SceneObject& bestLine = bar(best, "BestLine", data.Float("bestHeight"), bestColour);
  SceneObject& bestLabel = label(best, "BestLabel", texts.bestMarker, data.Float("labelY"), bestColour);
  m.best = &best.AddComponent<BestScoreMarker>();
  // Passed, the record bursts into shards and the marker goes; a new run stands it up again.
  {
    ParticleSystem& shards = BuildBurst(scene, "BestShards", bestColour, data.IntIn("shatterShards", 1, 500));
    // Attached without keeping the world position, so the offset set next is measured from the
    // marker and moves with it.
    shards.transform().SetParent(&best.transform(), false);
    shards.transform().SetLocalPosition({0, data.Float("labelY") * 0.5f, 0.5f});
    // The shatter state's opening event bursts the shards.
    auto& burst = best.AddComponent<ParticleEventTrigger>();
    burst.particles = &shards;
    auto& a = best.AddComponent<AnimationController>();
    const int shattered = a.AddBool("Shattered");
    AnimLayer& l = a.AddLayer("Base");
    Transform* line = &bestLine.transform();
    Transform* text = &bestLabel.transform();
    // Shattering shrinks both pieces to nothing, so entering this state has to give them back
    // their full size.
    a.AddState(l, "Standing").OnEnter([line, text] {
      line->SetLocalScale({1, 1, 1});
      text->SetLocalScale({1, 1, 1});
    });
    // Used for both the state and its curve, so that the pieces reach zero just as the state ends.
    const float length = data.FloatIn("shatterSeconds", 0.05f, 5);
    BestScoreMarker* marker = m.best;
    // The curve falls from 1 to 0, narrowing the line across its width and shrinking the label
    // both ways; halfway through, both are at 0.5. The callbacks hold references to the burst and
    // the game, which must outlive the controller.
    a.AddState(l, "Shatter", length)
        .OnEnter([&burst, &game, bestSound] {
          burst.PlayParticleEffect();
          game.PlaySoundFx(bestSound);
        })
        .Track(Curve::Linear(0, 1, length, 0),
               [line, text](float v) {
                 line->SetLocalScale({v, 1, 1});
                 text->SetLocalScale({v, v, 1});
               })
        .OnEnd([marker] { marker->OnShatterComplete(); });
    // One flag drives both directions. The marker stays shattered until the flag is cleared, and
    // then stands up again.
    a.AddTransition(l, "Standing", "Shatter").When(shattered);
    a.AddTransition(l, "Shatter", "Standing").WhenNot(shattered);
    m.best->animator = &a;
  }
  m.best->game = &game;
  m.best->settings = &settings;
  m.best->player = &player;

  SceneObject& finish = scene.CreateObject("FinishLineMarker");
  const Color finishColour = data["finishColour"].asColor();
  SceneObject& dashes = bar(finish, "FinishDashes", data.Float("finishHeight"), finishColour);
  SceneObject& finishLabel = label(finish, "FinishLabel", texts.finishMarker, data.Float("labelY"), finishColour);
  m.finish = &finish.AddComponent<FinishLineMarker>();
  m.finish->game = &game;
  m.finish->player = &player;
  m.finish->label = &finishLabel;
  m.finish->dashes = &dashes;
  m.finish->finishLineSound = finishSound;
  // Confetti: one emitter per colour, played together.
  {
    const DataNode c = data["confetti"];
    c.AllowOnly({"colours", "count", "speed", "size", "lifetime", "gravity", "spin"});
    c["colours"].RequireSize(1, 8);
    const int count = c.IntIn("count", 1, 400);
    auto range = [&](const char* key, float lo, float hi) {
      const DataNode r = c[key];
      r.RequireSize(2, 2);
      const ParticleSystem::MinMax v{r[0].asFloat(), r[1].asFloat()};
      // Written as the negation of what is allowed, so a value that is not a number fails too. A
      // reversed pair such as [2, 1] is also refused.
      if (!(v.min >= lo && v.max <= hi && v.min <= v.max))
        r.Fail("must be [low, high] within " + std::to_string(lo) + " to " + std::to_string(hi));
      return v;
    };
    const ParticleSystem::MinMax speed = range("speed", 0, 100), size = range("size", 0.01f, 5),
                                 lifetime = range("lifetime", 0.05f, 10);
    const float gravity = c.FloatIn("gravity", 0, 5), spin = c.FloatIn("spin", 0, 2000);
    SceneObject& root = scene.CreateObject("Confetti", &finish.transform());
    root.transform().SetLocalPosition({0, 0, 0.4f});
    c["colours"].ForEach([&](const DataNode& colour, size_t i) {
      ParticleSystem& ps = BuildBurst(scene, "Confetti" + std::to_string(i), colour.asColor(), count);
      ps.transform().SetParent(&root.transform(), false);
      ps.direction = {0, 1, 0};
      ps.spreadAngle = 70.0f;
      ps.startSpeed = speed;
      ps.startSize = size;
      ps.startLifetime = lifetime;
      // Replaces the burst's short default, so that the system runs as long as its longest-lived
      // piece.
      ps.duration = lifetime.max;
      ps.gravityModifier = gravity;
      ps.drag = 1.2f;
      ps.rotationSpeed = spin;
      ps.startRotation = {0, 360};
      ps.shape = RenderQueue::Shape::Square;
      // Pieces stay opaque for the first 80% of their life. One that lives 2 seconds fades over
      // its last 0.4.
      ps.colorOverLifetime = Gradient({{0, Color::white()}, {0.8f, Color::white()}, {1, Color{1, 1, 1, 0}}});
      // A separate fixed seed per colour keeps the emitters from moving alike, and gives the same
      // seeds at every launch.
      ps.SetRandomSeed(static_cast<uint32_t>(17 + i));
    });
    // Emits nothing itself: playing it plays every colour below it.
    m.finish->confetti = &root.AddComponent<ParticleSystem>();
  }
  return m;
}

// Returns the name's position, adding it at the end if it is new. Names are not removed, so the
// indices stored in a run stay valid when older runs are dropped.
size_t RunRecorder::NameIndex(const std::string& name) {
  for (size_t i = 0; i < _names.size(); ++i)
    if (_names[i] == name) return i;
  _names.push_back(name);
  return _names.size() - 1;
}

// Follows the game frame by frame: a change from not playing to playing opens a run, and later
// frames update it until it gets an ending. Without a game or a player nothing is recorded.
void RunRecorder::Update() {
  if (!game || !player) return;
  const bool playing = game->IsPlaying();
  if (playing && !_wasPlaying) {
    // The oldest run makes room for the new one, and the count of dropped runs goes into the
    // summary.
    if (_runs.size() == kRunsKept) {
      _runs.erase(_runs.begin());
      ++_dropped;
    }
    _runs.push_back({});
    _runs.back().startedAt = scene().time().timeAsDouble();
    // What the player's model wears: its suit's material and its pack.
    if (player->playerRenderer && player->playerRenderer->sharedMaterial())
      _runs.back().wearing = NameIndex(player->playerRenderer->sharedMaterial()->name);
    if (player->backpackParent && player->backpackParent->backpack)
      _runs.back().carrying = NameIndex(player->backpackParent->backpack->name);
  }
  // Stored before the early return below. Otherwise the next start could be missed or a run opened
  // twice.
  _wasPlaying = playing;
  // A run that has its ending is left alone until a new one opens.
  if (_runs.empty() || _runs.back().ended != "running") return;
  Run& r = _runs.back();
  // A run left with back is reset at once: its last figures are the ones it ran.
  const bool left = !playing && !player->IsDead() && !player->teleportedOut;
  if (!left) {
    // Rounded to a tenth of a metre, so 123.456 is kept as 123.5.
    r.distanceMetres = std::round(static_cast<double>(game->DistanceTraveled() * game->distanceScale) * 10.0) / 10.0;
    // Keeps the highest count seen, so the figure does not drop if the game's own counter goes
    // down.
    r.diamonds = std::max(r.diamonds, game->diamondsThisGame);
  }
  // The finish is tested first, so a player who has teleported out counts as finished whatever
  // else holds. Any death reason other than Drowned is written as Electrocuted.
  if (player->teleportedOut)
    r.ended = "Finished";
  else if (!playing && player->IsDead())
    r.ended = player->lastDeathReason() == PlayerController2D::DeathReason::Drowned ? "Drowned" : "Electrocuted";
  else if (left)
    r.ended = "Left";
  // Stamped once, because the next frame returns early for a run that has ended.
  if (r.ended != "running") r.endedAt = scene().time().timeAsDouble();
}

// Lists the runs from oldest to newest, with times rounded to hundredths of a second. The runs
// array is written even when empty, and a run still going appears with ended as "running".
void RunRecorder::WriteSummary(nlohmann::json& j) const {
  nlohmann::json runs = nlohmann::json::array();
  for (const Run& r : _runs)
    runs.push_back({{"distance_m", r.distanceMetres},
                    {"ended", r.ended},
                    {"diamonds", r.diamonds},
                    {"wearing", _names[r.wearing]},
                    {"carrying", _names[r.carrying]},
                    {"started_at", std::round(r.startedAt * 100.0) / 100.0},
                    {"ended_at", std::round(r.endedAt * 100.0) / 100.0}});
  j["runs"] = runs;
  // Written only when runs were dropped, so its absence means the list is complete.
  if (_dropped) j["runs_not_listed"] = _dropped;
}

}  // namespace qm
