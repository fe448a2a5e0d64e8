// The game scene: every component of the run wired as an editor would wire
// it, with the values from assets/.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <future>
#include <memory>

#include "app/Scenes.h"
#include "app/scenes/ChangingRoomParts.h"
#include "app/scenes/CharacterModel.h"
#include "app/scenes/SceneParts.h"
#include "app/scenes/Screens.h"
#include "bot/AutoplayBot.h"
#include "game/GameTexts.h"
#include "game/catalogue/CostumePieces.h"
#include "game/catalogue/ShopInventory.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/Ghost.h"
#include "game/flow/MusicDirector.h"
#include "game/flow/ReplayDirector.h"
#include "game/flow/RunTape.h"
#include "game/flow/RunWatch.h"
#include "game/flow/UiController.h"
#include "game/flow/WorldBoardLink.h"
#include "game/level/BestScoreMarker.h"
#include "game/level/CourseLog.h"
#include "game/level/DiamondPool.h"
#include "game/level/FinishLineMarker.h"
#include "game/level/Level.h"
#include "game/level/LevelCatalog.h"
#include "game/level/LevelFactory.h"
#include "game/level/SwallowBox.h"
#include "game/meta/DailyMissionsUI.h"
#include "game/meta/ShopUi.h"
#include "game/player/CameraRig.h"
#include "game/player/Dolly.h"
#include "game/player/FixedUpdateInputFlags.h"
#include "game/player/FollowTransform.h"
#include "game/player/KillByHeight.h"
#include "game/player/MovingObject.h"
#include "game/player/PlayerAttachments.h"
#include "game/player/PlayerController2D.h"
#include "game/player/PlayerGlow.h"
#include "game/player/Puppet.h"
#include "game/player/PuppetRig.h"
#include "game/player/Rope.h"
#include "game/player/RopeRig.h"
#include "game/player/TouchCatcher.h"
#include "game/progress/SavedSettings.h"
#include "game/services/AdManager.h"
#include "game/services/LeaderboardManager.h"
#include "game/services/Notifications.h"
#include "platform/app/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"
#include "platform/core/Interpolation.h"
#include "platform/core/Time.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/RagdollLimb.h"
#include "platform/physics/RagdollWorld.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/WorldText.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/GameServices.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/ReplayLauncher.h"
#include "platform/services/Services.h"
#include "platform/services/WorldBoard.h"
#include "platform/ui/Canvas.h"

namespace qm {

namespace {

// What the parts of the game scene hand on to each other while it is built.
struct GameBuild {
  // Takes just what exists before the first stage. The pointers below start null and are filled by
  // the stages, so a stage may only use what an earlier one has stored: BuildPlayerGlow, for
  // instance, needs the player object and the figure from BuildPlayerBody.
  GameBuild(Engine& e, Scene& s, SceneAssets& a, DataNode r, DataNode p, DataNode l)
      : engine(e), scene(s), assets(a), root(r), playerData(p), look(l) {}
  Engine& engine;
  Scene& scene;
  SceneAssets& assets;
  DataNode root, playerData, look;
  // The two futures belong to BuildGameScene, which outlives all the stages. Each can be collected
  // only once: the pieces in BuildPlayerBody, the levels in BuildWorld.
  std::future<CostumePieces>* piecesLater = nullptr;
  std::future<std::shared_ptr<const LevelCatalog>>* levelsLater = nullptr;
  SavedSettings* settings = nullptr;
  SceneObject* gameObj = nullptr;
  GameController* game = nullptr;
  GameSounds* sounds = nullptr;
  FixedUpdateInputFlags* inputFlags = nullptr;
  RunTape* tape = nullptr;
  RunWatch* watch = nullptr;
  std::shared_ptr<Material> zapped;
  SceneObject* playerObj = nullptr;
  Body2D* body = nullptr;
  DistanceJoint2D* joint = nullptr;
  CharacterModel visual;
  SceneObject* hookOnRope = nullptr;
  SceneObject* centre = nullptr;
  MovingObject* tracker = nullptr;
  Puppet* puppet = nullptr;
  PlayerGlow* glow = nullptr;
  PlayerController2D* player = nullptr;
  WaterParts water;
  MarkerParts markers;
  CameraRig rig;
  // Filled in two steps: BuildServices sets the leaderboard, notifications and ads, and
  // BuildScreensAndRoom adds the rest before it builds the screens.
  ScreenLinks screenLinks;
};

// The player's body, collider and joint, the figure, the movement tracker and the puppet.
void BuildPlayerBody(GameBuild& b) {
  Scene& scene = b.scene;
  SceneAssets& assets = b.assets;
  const DataNode& playerData = b.playerData;
  GameSounds& sounds = *b.sounds;
  auto& piecesLater = *b.piecesLater;
  auto& inputFlags = scene.CreateObject("InputFlags").AddComponent<FixedUpdateInputFlags>();
  const DataNode look = playerData["look"];
  // This material goes to the player controller. The costume pieces get another one, the
  // inventory's zappedMaterial, through BuildCharacter.
  auto zapped = Material::Create("Zapped", look["zappedColour"].asColor());
  zapped->lit = false;

  SceneObject& playerObj = scene.CreateObject("Player");
  playerObj.tag = "Player";
  playerObj.layer = Layers::LayerIndex("Player");
  playerObj.transform().SetPosition(playerData["startPosition"].asVector3());
  auto& body = playerObj.AddComponent<Body2D>();
  body.SetMass(playerData.FloatIn("mass", 0.01f, 1000.0f));
  body.SetLinearDrag(playerData.Float("linearDrag"));
  body.SetAngularDrag(playerData.Float("angularDrag"));
  // The body neither turns nor is pushed along x by the physics. The rolling that is seen belongs
  // to the model under it, which the puppet turns.
  body.SetConstraints(Body2D::Constraints::FreezePositionX | Body2D::Constraints::FreezeRotation);
  const Vector2 colliderSize = playerData["colliderSize"].asVector2();
  // Written as "not within range" so that a side that is not a number is refused too, since every
  // comparison with it is false. A box of 0 by 1 fails, and one of 100 by 100 just passes.
  if (!(colliderSize.x > 0 && colliderSize.y > 0 && colliderSize.x <= 100 && colliderSize.y <= 100))
    playerData["colliderSize"].Fail("both sides of the player's box must be more than 0 and at most 100");
  playerObj.AddComponent<BoxCollider2D>(colliderSize, playerData["colliderOffset"].asVector2());
  auto& sceneJoint = playerObj.AddComponent<DistanceJoint2D>();
  sceneJoint.SetAnchor(playerData["jointAnchor"].asVector2());

  // Waits here if the worker is still reading, and a load that threw throws again at this point.
  // The pieces must be stored in the assets before the next call, which is handed a plain pointer
  // to them.
  assets.pieces = std::make_unique<CostumePieces>(piecesLater.get());
  CharacterModel visual = BuildCharacter(scene, &playerObj.transform(),
                                         {look, assets.pieces.get(), assets.inventory->zappedMaterial, true});
  // The rope's end: the hook on it is dressed from the worn backpack.
  SceneObject& hookOnRope = scene.CreateObject("GrapplingHookOnRope");
  // The point the rest of the scene follows. The controller receives it as visualCentreTransform,
  // and the levels, water, scenery, swallow box and WATCH are all given this same transform.
  SceneObject& centre = scene.CreateObject("VisualCentre");

  auto& tracker = scene.CreateObject("MovementTracker").AddComponent<MovingObject>();
  // The tracker is tied to the torso's renderer, so the figure has to be built before it.
  tracker.reportRenderer = visual.torso;

  auto& puppet = playerObj.AddComponent<Puppet>();
  puppet.model = visual.model;
  puppet.movement = &tracker;
  puppet.limbs = visual.animator;
  puppet.attachments = visual.attachments;
  puppet.gemSound = sounds.gem;
  const DataNode spin = playerData["spin"];
  puppet.extra1SpinSpeed = spin.FloatIn("extra1SpinSpeed", 0, 100);
  puppet.extra2SpinSpeed = spin.FloatIn("extra2SpinSpeed", 0, 100);

  // Hands the results to the later stages. A stage that reads one of these before this point would
  // find a null pointer.
  b.inputFlags = &inputFlags;
  b.zapped = zapped;
  b.playerObj = &playerObj;
  b.body = &body;
  b.joint = &sceneJoint;
  b.visual = visual;
  b.hookOnRope = &hookOnRope;
  b.centre = &centre;
  b.tracker = &tracker;
  b.puppet = &puppet;
}

// The glow around the player: the zap ring, the soft ring and the teleport burst.
void BuildPlayerGlow(GameBuild& b) {
  Scene& scene = b.scene;
  const DataNode& look = b.look;
  const CharacterModel& visual = b.visual;
  GameSounds& sounds = *b.sounds;
  SceneObject& playerObj = *b.playerObj;
  SceneObject& glowObj = scene.CreateObject("Glow", &playerObj.transform());
  auto& glow = glowObj.AddComponent<PlayerGlow>();
  const DataNode ring = look["zapRing"], softRing = look["softRing"];
  SceneObject& zapRing = scene.CreateObject("ZapRing", &glowObj.transform());
  zapRing.AddComponent<MeshRenderer>(
      MeshBuilder::Strip(RingPoints(ring.FloatIn("radius", 0.01f, 100), ring.IntIn("segments", 3, 256)),
                         ring.FloatIn("width", 0.001f, 10), Color::white(), true),
      Material::Create("ZapRing", look["zapRingColour"].asColor()));
  // Both rings start switched off, so neither shows just because it was built.
  zapRing.SetActive(false);
  // A broken ring, so that its turning shows.
  std::vector<Vector3> arc = RingPoints(softRing.FloatIn("radius", 0.01f, 100), softRing.IntIn("segments", 3, 256));
  // Keeps three quarters of the points, rounded down: 64 become 48, and even 3 leave 2, enough for
  // one stretch of line.
  arc.resize(arc.size() * 3 / 4);
  SceneObject& soft = scene.CreateObject("SoftRing", &glowObj.transform());
  auto softMat = Material::Create("SoftRing", look["softRingColour"].asColor());
  softMat->lit = false;
  soft.AddComponent<MeshRenderer>(MeshBuilder::Strip(arc, softRing.FloatIn("width", 0.001f, 10)), softMat);
  soft.SetActive(false);
  glow.zapRing = &zapRing;
  glow.softRing = &soft;
  glow.zapRingRotateSpeed = ring.FloatIn("rotateSpeed", -3600, 3600);
  glow.zapRingJitter = ring.FloatIn("jitter", 0, 3600);
  glow.softRingRotateSpeed = softRing.FloatIn("rotateSpeed", -3600, 3600);
  // Between the torso and the head: the middle of what shows.
  glow.positionA = &visual.torso->transform();
  // The head's bone was filled in by BuildCharacter, so the figure must exist by now.
  glow.positionB = visual.rig->bones[PuppetRig::Head].bone;
  glow.positionLerp = look.FloatIn("glowLerp", 0, 1);
  const std::string glowStart = look.String("glowAtStart");
  // Checked because the line below turns anything but "SoftRing" into None; without this a
  // misspelt name would quietly give no glow.
  if (glowStart != "None" && glowStart != "SoftRing") look["glowAtStart"].Fail("must be \"None\" or \"SoftRing\"");
  glow.type = glowStart == "SoftRing" ? PlayerGlow::GlowType::SoftRing : PlayerGlow::GlowType::None;
  glow.zapSound = sounds.zap;
  glow.teleportOutFx =
      &BuildBurst(scene, "TeleportOut", look["teleportColour"].asColor(), look.IntIn("teleportCount", 1, 2000));
  glow.teleportOutFx->transform().SetParent(&glowObj.transform(), false);

  b.glow = &glow;
}

// The player controller, wired and tuned from the player's data.
void BuildPlayerController(GameBuild& b) {
  Scene& scene = b.scene;
  const DataNode& playerData = b.playerData;
  const DataNode& look = b.look;
  const CharacterModel& visual = b.visual;
  GameSounds& sounds = *b.sounds;
  SceneObject& playerObj = *b.playerObj;
  GameController& game = *b.game;
  SavedSettings& settings = *b.settings;
  Body2D& body = *b.body;
  FixedUpdateInputFlags& inputFlags = *b.inputFlags;
  Puppet& puppet = *b.puppet;
  DistanceJoint2D& sceneJoint = *b.joint;
  MovingObject& tracker = *b.tracker;
  SceneObject& hookOnRope = *b.hookOnRope;
  SceneObject& centre = *b.centre;
  PlayerGlow& glow = *b.glow;
  const std::shared_ptr<Material>& zapped = b.zapped;
  auto& player = playerObj.AddComponent<PlayerController2D>();
  player.body = &body;
  player.inputFlags = &inputFlags;
  player.puppet = &puppet;
  player.joint = &sceneJoint;
  player.movementTracker = &tracker;
  player.game = &game;
  // The list starts with the torso, followed by the head, arms and legs, as BuildCharacter adds
  // them.
  player.ragdollBodies = visual.limbs;
  player.settings = &settings;
  player.whooshSound = sounds.whoosh;
  player.releaseSound = sounds.release;
  player.gruntSound = sounds.grunt;
  player.attachments = visual.attachments;
  player.zappedMaterial = zapped;
  player.charredMaterial = Material::Create("Charred", b.look["charredColour"].asColor());
  player.visualHookPoint = visual.visualHookPoint;
  player.playerRenderer = visual.torso;
  player.figure = &visual.figure->gameObject();
  // The figure's renderers come in three groups beside the torso: the arms as suit, the legs as
  // accent, and the head with both hands as skin. BuildWatch pairs the same groups with those of
  // the watched figure.
  player.suitRenderers = visual.suit;
  player.accentRenderers = visual.accent;
  player.skinRenderers = visual.skin;
  player.playerAnimator = visual.animator;
  player.backpackParent = visual.backpackParent;
  player.grapplingHookOnRope = &hookOnRope;
  player.grappleSparks =
      &BuildBurst(scene, "GrappleSparks", look["sparkColour"].asColor(), look.IntIn("sparkCount", 1, 2000));
  player.uncoilTime = playerData.FloatIn("uncoilTime", 0, 10);
  player.minRopeLength = playerData.FloatIn("minRopeLength", 0, 1000);
  player.createJointAfterSeconds = playerData.FloatIn("createJointAfterSeconds", 0, 10);
  player.minSwingSeconds = playerData.FloatIn("minSwingSeconds", 0, 10);
  // The data gives metres but positions are in world units, and distanceScale is metres per unit.
  // With a scale of 0.2, 50 metres become x = 250. The scale is read with a lower limit of 0.0001,
  // which keeps zero out of this division.
  player.minSwingUntilX = playerData.FloatIn("minSwingUntilMetres", 0, 100000) / game.distanceScale;
  player.yankPower = playerData.Float("yankPower");
  player.ropeXDist = playerData.Float("ropeXDist");
  player.rotationDampingOnRope = playerData.FloatIn("rotationDampingOnRope", 0, 1000);
  player.rotationDampingOffRope = playerData.FloatIn("rotationDampingOffRope", 0, 1000);
  player.retractionRamp = playerData["retractionRamp"].asCurve();
  player.rollEasing = playerData["rollEasing"].asCurve();
  player.windResistanceForSpeed = playerData["windResistanceForSpeed"].asCurve();
  player.diamondPickupSoundRateLimit = playerData.FloatIn("diamondPickupSoundRateLimit", 0, 10);
  player.electrocutedGravityScale = playerData.Float("electrocutedGravityScale");
  player.showZapGlow = playerData.Bool("showZapGlow");
  player.enableTeleportOutFx = playerData.Bool("enableTeleportOutFx");
  player.showReticle = playerData.Bool("showReticle");
  player.visualCentreTransform = &centre.transform();
  player.glow = &glow;
  // The puppet and the game were made before the controller, so their links back to it can only be
  // set now. BuildWorld and the later stages also rely on b.player.
  puppet.player = &player;
  game.player = &player;

  b.player = &player;
}

// The course's four levels, the water and the death line, the markers, the
// camera rig, the scenery and the rope.
void BuildWorld(GameBuild& b) {
  Scene& scene = b.scene;
  SceneAssets& assets = b.assets;
  const DataNode& root = b.root;
  GameController& game = *b.game;
  SavedSettings& settings = *b.settings;
  GameSounds& sounds = *b.sounds;
  PlayerController2D& player = *b.player;
  SceneObject& playerObj = *b.playerObj;
  SceneObject& centre = *b.centre;
  MovingObject& tracker = *b.tracker;
  const CharacterModel& visual = b.visual;
  auto& levelsLater = *b.levelsLater;
  // ---- the course ----
  assets.levels = levelsLater.get();
  // The catalogue itself is held as const, but its materials are reached through a pointer and can
  // still be written. The height is set before the first level is built, and it is the same "y"
  // entry of the water block that BuildWater is given.
  assets.levels->materials->waterLine = root["water"].FloatIn("y", -1000, 1000);
  // One pool serves all four levels; each gets it through the links below.
  DiamondPool& diamonds = LevelFactory::BuildDiamondPool(scene, *assets.levels);
  LevelLinks links{&game, &settings, &diamonds, &centre.transform()};
  // Shared by the four builds that follow and dropped when this function returns.
  BlockTemplateCache blockTemplates;
  game.defsMainGame = &LevelFactory::Build(scene, LevelMode::MainMode, links, *assets.levels, blockTemplates);
  game.defsMissionEasy = &LevelFactory::Build(scene, LevelMode::EasyMission, links, *assets.levels, blockTemplates);
  game.defsMissionMedium = &LevelFactory::Build(scene, LevelMode::MediumMission, links, *assets.levels, blockTemplates);
  game.defsMissionHard = &LevelFactory::Build(scene, LevelMode::HardMission, links, *assets.levels, blockTemplates);

  // ---- water, splash and the death line ----
  WaterParts water = BuildWater(scene, root["water"], centre.transform(), game.defsMainGame->waterColour);
  auto& killer = scene.CreateObject("KillByHeight").AddComponent<KillByHeight>();
  killer.lowerLimit = water.line;
  killer.player = &player;
  killer.game = &game;
  killer.splashSound = sounds.splash;
  killer.splash = water.splash;
  killer.sinkSpeed = root["water"].FloatIn("sinkSpeed", 0.01f, 20.0f);
  killer.waterDrag = root["water"].FloatIn("waterDrag", 0.0f, 50.0f);
  // Each mission splash takes the water colour of its own level, so the levels must be built
  // first. The main game's splash came with BuildWater, in the main level's colour.
  killer.splashMissionEasy = &BuildSplash(scene, root["water"], "SplashEasy", game.defsMissionEasy->waterColour);
  killer.splashMissionMedium = &BuildSplash(scene, root["water"], "SplashMedium", game.defsMissionMedium->waterColour);
  killer.splashMissionHard = &BuildSplash(scene, root["water"], "SplashHard", game.defsMissionHard->waterColour);
  game.heightLimit = &killer;
  game.swallowBox = water.swallowBox;
  // Sunk deep enough, the character is gone from sight; its reset brings it back.
  water.swallowBox->centroid = &centre.transform();
  // It is the model that gets switched off, not the player object, so the body, the collider and
  // the controller stay active.
  water.swallowBox->toDisable = &visual.model->gameObject();

  // ---- markers ----
  MarkerParts markers = BuildMarkers(scene, root["markers"], *b.assets.texts, game, player, settings, sounds.finishLine,
                                     sounds.bestPassed);
  // The game receives the markers only now because BuildMarkers itself needs the game and the
  // player.
  game.bestScore = markers.best;
  game.finishLine = markers.finish;

  // ---- camera and rope ----
  CameraRig rig = BuildCameraRig(scene, &tracker, visual.torso->transform().position());
  game.dolly = rig.dolly;
  {
    SavedSettings* settings = b.settings;
    // Asks the settings each time it is called, so a change made during play counts without
    // rebuilding the camera. The pointer is copied into the callback, which therefore does not
    // depend on this function's variables.
    rig.dolly->reduceMotion = [settings] { return settings && settings->ReduceMotion(); };
  }
  BuildScenery(scene, assets, centre.transform(), *rig.camera, game.distanceScale);
  // Drawn between fixed steps: the character (its body stays where the
  // physics has it, its children are drawn along), the camera rig, and the
  // point its followers track.
  playerObj.AddComponent<Interpolated>().childrenOnly = true;
  rig.root->AddComponent<Interpolated>();
  centre.AddComponent<Interpolated>();
  Rope& rope = BuildRope(scene);
  player.rope = &rope;
  rope.hitSound = sounds.hit;

  b.water = water;
  b.markers = markers;
  b.rig = rig;
}

// Rewarded ads, the notifications and the leaderboard; what the screens link to.
void BuildServices(GameBuild& b) {
  Engine& engine = b.engine;
  Scene& scene = b.scene;
  SceneAssets& assets = b.assets;
  const DataNode& root = b.root;
  GameController& game = *b.game;
  SavedSettings& settings = *b.settings;
  // ---- rewarded ads ----
  const DataNode adData = assets.Keep(DataDocument::Load("ads.json"));
  LocalAdNetwork::Config adConfig;
  // The data's fill for normal launches; --ads for tests and tryouts.
  const std::string dataFill = adData.String("fill");
  if (dataFill != "always" && dataFill != "never" && dataFill != "flaky")
    adData["fill"].Fail("must be \"always\", \"never\" or \"flaky\"");
  // The option wins over the data when it is given. Below, any text other than "never" and "flaky"
  // means Always; for the data's own value the check above has already ruled out a misspelling.
  const std::string fill = engine.options().ads.empty() ? dataFill : engine.options().ads;
  adConfig.fill = fill == "never"   ? LocalAdNetwork::Fill::Never
                  : fill == "flaky" ? LocalAdNetwork::Fill::Flaky
                                    : LocalAdNetwork::Fill::Always;
  // Without a seed on the command line the ad network gets 1, so launches do not differ by seed.
  adConfig.seed = engine.options().seed ? static_cast<uint32_t>(*engine.options().seed) : 1u;
  adConfig.initSeconds = adData.FloatIn("initSeconds", 0, 10);
  adConfig.loadSeconds = adData.FloatIn("loadSeconds", 0, 30);
  adConfig.adSeconds = adData.FloatIn("adSeconds", 1, 60);
  adConfig.closeAfterSeconds = adData.FloatIn("closeAfterSeconds", 0, 10);
  adConfig.flakyFailShare = adData.FloatIn("flakyFailShare", 0, 1);
  LocalAdNetwork& network = b.engine.services().ads();
  // The network belongs to the engine's services and not to this scene, so it is reset before it
  // is given this scene's settings.
  network.Reset();
  network.Configure(adConfig);
  auto& ads = scene.CreateObject("AdManager").AddComponent<AdManager>();
  ads.network = &network;
  ads.settings = &settings;
  ads.adUnitEarn250 = adData.String("adUnit");
  // Test devices: the developers' own; a request that names one gets test ads.
  const DataNode devices = adData["testDevices"];
  // An empty list is allowed. The limits on the count and on each id's length come from the ad
  // network, so a list or an id it has no room for is refused while loading.
  devices.RequireSize(0, LocalAdNetwork::kMaxTestDevices);
  devices.ForEach([&](const DataNode& n, size_t) {
    const std::string id = n.asString();
    if (id.empty() || id.size() > LocalAdNetwork::kMaxTextLength)
      n.Fail(Str("must be a device id of 1 to ", LocalAdNetwork::kMaxTextLength, " characters"));
    ads.testDevices.push_back(id);
  });
  ads.limtNumberOfTestDevices = adData.IntIn("limtNumberOfTestDevices", -1000, 1000);
  game.adManager = &ads;
  std::vector<std::string> sponsors;
  // At least one sponsor is required, so the screens never receive an empty list.
  adData["sponsors"].RequireSize(1, 64);
  adData["sponsors"].ForEach([&](const DataNode& n, size_t) { sponsors.push_back(n.asString()); });

  // ---- notifications ----
  const DataNode notes = root["notifications"];
  auto& notifications = scene.CreateObject("Notifications").AddComponent<Notifications>();
  notifications.notificationTitle = notes.String("chestTitle");
  notifications.notificationBody = notes.String("chestText");
  notifications.missionNotificationTitle = notes.String("missionsTitle");
  notifications.missionNotificationText = notes.String("missionsText");
  notifications.settings = &settings;
  notifications.local = &b.engine.services().notifications();
  game.notifications = &notifications;

  // ---- the leaderboard ----
  const DataNode boardData = assets.Keep(DataDocument::Load("leaderboard.json"));
  auto services = std::make_unique<LocalGameServices>(Application::dataPath() + "/leaderboard.sqlite3",
                                                      LocalGameServices::LocalProfileName());
  boardData["standings"].RequireSize(0, 100);
  boardData["standings"].ForEach([&](const DataNode& n, size_t) {
    services->standings.push_back({n.String("name"), n.IntIn("score", 0, 1000000)});
  });
  auto& board = scene.CreateObject("Leaderboard").AddComponent<LeaderboardManager>();
  board.texts = assets.texts.get();
  board.services = services.get();
  board.leaderboardId = boardData.String("board");
  // The board holds a plain pointer to the services. Moving the unique_ptr hands over ownership
  // but leaves the object where it is, so that pointer stays good for as long as the assets keep
  // it.
  assets.gameServices = std::move(services);
  // The settings report a new best through this hook and need not know the leaderboard. The board
  // is captured by reference and must be there whenever a score is reported.
  settings.leaderboard.OnNewHighScore = [&board](int s) { board.OnNewHighScore(s); };
  // The distance is a float and the board wants an int. Converting a float beyond the int range is
  // undefined, so it is capped first: 3,000,000,000 becomes 2,000,000,000, which still fits.
  board.savedBest = [&settings] { return static_cast<int>(std::min(settings.BestDistance(), 2.0e9f)); };
  game.leaderboard = &board;

  ScreenLinks& screenLinks = b.screenLinks;
  // These are the links BuildScreensAndRoom cannot find for itself, which is why this stage has to
  // run before it.
  screenLinks.leaderboard = &board;
  screenLinks.notifications = &notifications;
  screenLinks.adManager = &ads;
  screenLinks.adSponsors = sponsors;
  screenLinks.testAdLabel = adData.String("testAdLabel");
}

// The screens, the hook's reticle, the changing room and the shop's pictures.
void BuildScreensAndRoom(GameBuild& b) {
  Scene& scene = b.scene;
  SceneAssets& assets = b.assets;
  GameController& game = *b.game;
  SavedSettings& settings = *b.settings;
  PlayerController2D& player = *b.player;
  FixedUpdateInputFlags& inputFlags = *b.inputFlags;
  const CharacterModel& visual = b.visual;
  const DataNode& look = b.look;
  const MarkerParts& markers = b.markers;
  const CameraRig& rig = b.rig;
  // ---- screens ----
  ScreenLinks& screenLinks = b.screenLinks;
  screenLinks.game = &game;
  screenLinks.settings = &settings;
  screenLinks.services = &b.engine.services();
  screenLinks.texts = b.assets.texts.get();
  // WATCH: made here so the screens can bind it; wired with the run's tape.
  b.watch = &b.gameObj->AddComponent<RunWatch>();
  screenLinks.watch = b.watch;
  screenLinks.best = markers.best;
  // The player still stands at its start position here, so the tutorial is anchored to where a run
  // begins.
  screenLinks.tutorialAnchor = player.transform().position();
  ScreenParts screens = BuildScreens(scene, screenLinks);
  // Reads the state when the summary is written, so it names the screen showing then and not the
  // one at launch.
  b.engine.AddSummary([gsm = screens.gameState] {
    nlohmann::json j;
    j["screen"] = std::string(GameStateManager::StateName(gsm->UiState()));
    return j.dump();
  });
  // The input flags were made in BuildPlayerBody, long before there was a screen to catch touches,
  // so the link is closed here.
  inputFlags.touchCatcher = screens.touchCatcher;
  // The tutorial's hint keeps its place on the screen as the camera sets
  // off, so that it can be read until the first release.
  if (SceneObject* hint = scene.Find("Tutorial"); hint && rig.camera) {
    auto& follow = hint->AddComponent<FollowTransform>();
    follow.follow = &rig.camera->transform();
    follow.maintainOffset = true;
    follow.followX = true;
  }
  if (Canvas* canvas = scene.FindComponent<Canvas>(true))
    player.reticle = &BuildHookReticle(scene, canvas->transform());

  // ---- the changing room and the shop's pictures ----
  const DataNode roomData = assets.Keep(DataDocument::Load("room.json"));
  RoomLinks roomLinks;
  roomLinks.inventory = assets.inventory.get();
  // The room and the shop pictures share the inventory and pieces that the assets own; they hold
  // plain pointers, so the assets must outlive both.
  roomLinks.pieces = assets.pieces.get();
  // The avatar takes its costume settings from the attachments of the player's own figure, so the
  // two must come from the same character build.
  roomLinks.playerAttachments = visual.attachments;
  roomLinks.shopWindow = screens.shopRoom;
  roomLinks.rewardWindow = screens.rewardRoom;
  roomLinks.bundleWindow = screens.bundleRoom;
  roomLinks.chestWindow = screens.chestRoom;
  roomLinks.shop = screens.shop;
  roomLinks.booth = screens.directorBooth;
  roomLinks.game = &game;
  roomLinks.gameCamera = rig.camera;
  BuildChangingRoom(scene, roomData, look, roomLinks);
  auto& icons = scene.CreateObject("ShopIcons").AddComponent<ShopIcons>();
  icons.iconSize = roomData.IntIn("iconSize", 16, 1024);
  icons.iconFieldOfView = roomData.FloatIn("iconFieldOfView", 5, 90);
  // The models for the pictures stand 200 units below the changing room, apart from it: a room at
  // y -500 puts them at y -700.
  icons.stage = roomData["origin"].asVector3() + Vector3{0, -200, 0};
  icons.look = look;
  icons.inventory = assets.inventory.get();
  icons.pieces = assets.pieces.get();
  // The shop knows the pictures only as an icon source and gets it last, once the size, stage and
  // catalogues are all set.
  screens.shop->icons = &icons;
}

}  // namespace

// Every run as a record in the data folder; with --replay, one record played.
void BuildRunTape(GameBuild& b) {
  // How far past the figure's furthest point the drawn course goes: a
  // screen's width and more.
  constexpr float kCourseAhead = 60.0f;
  Engine& engine = b.engine;
  auto& tape = b.gameObj->AddComponent<RunTape>();
  tape.game = b.game;
  tape.player = b.player;
  tape.settings = b.settings;
  // Version and data checksum are set on the tape. The checksum is also what a replay's record is
  // compared with further down.
  tape.gameVersion = QM_VERSION;
  tape.dataFingerprint = RunRecord::DataFingerprint();
  // With no data folder the tape's own folder is left as it was; BuildWorldBoard does nothing in
  // that case.
  if (!Application::dataPath().empty()) tape.folder = Application::dataPath() + "/runs";
  // The tape is attached to the input flags and so sits where the player's input passes through.
  b.inputFlags->tap = &tape;
  b.tape = &tape;
  const std::string& file = engine.options().replayFile;
  // An ordinary launch is done here. The rest sets up a replay.
  if (file.empty()) return;
  std::string why;
  auto record = RunRecord::Load(file, why, /*moveAsideIfDamaged=*/false);
  if (!record) {  // checked at launch; only a file changed since gets here
    EngineLog::Error(file + ": cannot be replayed: " + (why.empty() ? "there is no such file" : why));
    engine.SetExitCode(2);
    Application::Quit();
    return;
  }
  // A record holds a run and not the course data it was made on, so it can only be replayed on
  // data with the same checksum. Otherwise the launch ends with code 2, as it does for a record
  // that cannot be loaded.
  if (record->data != tape.dataFingerprint) {
    // The data is read where the game reads it (--assets), so this is checked here.
    std::fprintf(stderr,
                 "quillmere: cannot replay %s: it was recorded on other game data (checksum %08x; this game's is "
                 "%08x): its course or tuning was another\n",
                 file.c_str(), record->data, tape.dataFingerprint);
    engine.SetExitCode(2);
    Application::Quit();
    return;
  }
  auto& director = b.gameObj->AddComponent<ReplayDirector>();
  director.game = b.game;
  // Read from the game, where it must have been set by now; this is one reason the tape comes
  // after the screens.
  director.gameState = b.game->gameState;
  director.tape = &tape;
  director.settings = b.settings;
  director.player = b.player;
  director.record = *record;
  // Asked for: the course the replay lays, and where the figure went, for
  // drawing the run elsewhere (the world board's page).
  const std::string pathFile = engine.options().replayPathFile, courseFile = engine.options().replayCourseFile;
  // Shared because the callback below keeps it after this function has returned, and a callback
  // stored as std::function must be copyable. It stays null when no course file was asked for.
  std::shared_ptr<CourseLog> course;
  CourseLog::Info info;
  if (!courseFile.empty()) {
    GameController& game = *b.game;
    Level* level = record->mode == LevelMode::EasyMission     ? game.defsMissionEasy
                   : record->mode == LevelMode::MediumMission ? game.defsMissionMedium
                   : record->mode == LevelMode::HardMission   ? game.defsMissionHard
                                                              : game.defsMainGame;
    course = std::make_shared<CourseLog>();
    if (level) {
      // Listening starts while the scene is still being built, before the replay runs, so the log
      // is in place for the blocks that the replay lays.
      course->Listen(*level);
      info.waterColour = level->waterColour;
    }
    info.mode = record->mode;
    info.seed = record->seed;
    info.water = b.water.line ? b.water.line->position().y : 0.0f;
    // The start is noted in world units, like the points of the path, and distanceScale goes along
    // so that a reader can turn both into metres.
    info.startX = b.player->startingX;
    info.distanceScale = game.distanceScale;
  }
  // Everything but the engine is captured by value, since the callback runs when the replay ends
  // and this function's variables are long gone. The tape is copied as a pointer to the component.
  director.onDone = [&engine, tape = &tape, pathFile, courseFile, course, info](bool same, const std::string& line) {
    std::printf("replay %s\n", line.c_str());
    std::fflush(stdout);
    // Code 5 tells a script that the replay ran but came out differently, as opposed to 2 for one
    // that could not start and 1 for a file that could not be written.
    if (!same) engine.SetExitCode(5);
    std::string why;
    // When the tape has no finished run there is neither a path nor a furthest point, so no file
    // is written.
    if (tape->lastRun()) {
      const RunPath& path = tape->lastPath();
      if (!pathFile.empty() && !path.Save(pathFile, why)) {
        std::fprintf(stderr, "quillmere: cannot write %s: %s\n", pathFile.c_str(), why.c_str());
        engine.SetExitCode(1);
      }
      if (course) {
        // The blocks in sight of the figure at its furthest.
        float furthest = info.startX;
        // Begins at the start position, so an empty path still gives the first 60 units of the
        // course. If the points reach x = 320, the course is written up to 380.
        for (const RunPath::Point& p : path.points) furthest = std::max(furthest, p.x);
        // The mode 0600 lets only the file's owner read and write it.
        if (!Files::WriteAtomically(courseFile, course->Json(furthest + kCourseAhead, info), 0600, why)) {
          std::fprintf(stderr, "quillmere: cannot write %s: %s\n", courseFile.c_str(), why.c_str());
          engine.SetExitCode(1);
        }
      }
    }
    // Reached whether or not the run matched and the files were written, so a replay launch ends
    // by itself.
    Application::Quit();
  };
}

// The name the world board shows: the profile's name in the board's
// characters (letters, digits, space, '-', '_'; 3 to 16), else "Player".
std::string BoardName(const std::string& profile) {
  // Works byte by byte, so a letter outside plain ASCII is dropped whole: in UTF-8 "Zoë_7" becomes
  // "Zo_7".
  std::string name;
  for (char c : profile) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_';
    // Characters past the sixteenth kept one are ignored. Trimming follows and can only shorten
    // the name, so 16 stays the upper limit.
    if (ok && name.size() < 16) name += c;
  }
  while (!name.empty() && !std::isalnum(static_cast<unsigned char>(name.back()))) name.pop_back();
  while (!name.empty() && !std::isalnum(static_cast<unsigned char>(name.front()))) name.erase(0, 1);
  // The length is tested after trimming. "--Al--" shrinks to "Al", which is too short and becomes
  // "Player"; a profile with no usable character ends the same way.
  return name.size() >= 3 ? name : "Player";
}

// The world board, when --board or the BoardUrl setting names one: runs on
// its tickets' courses are queued for it, and the RANKS panel shows it.
void BuildWorldBoard(GameBuild& b) {
  Engine& engine = b.engine;
  // A replay must not send its run to the board as a new one, and without a data folder there is
  // no place for the board's queue.
  if (!engine.options().replayFile.empty() || Application::dataPath().empty()) return;
  std::string url = engine.options().boardUrl;
  if (url.empty()) {
    // The command line comes first and the stored setting is read only when it is empty. A setting
    // that is not a valid address is logged and the game goes on with the local board.
    url = engine.services().prefs().GetString("BoardUrl", "");
    std::string why;
    if (!url.empty() && !WorldBoard::ValidUrl(url, why)) {
      EngineLog::Warning("the BoardUrl setting is not used: " + why + "; the board stays local");
      return;
    }
  }
  if (url.empty()) return;
  const std::string folder = Application::dataPath() + "/board";
  // Headless, the board answers on the engine's clock, so a run is the same with it.
  WorldBoard* world = engine.services().UseWorldBoard(url, folder, BoardName(LocalGameServices::LocalProfileName()),
                                                      engine.options().headless);
  // The link needs the main level from BuildWorld and the tape from BuildRunTape, so this stage
  // must come after both.
  auto& link = b.gameObj->AddComponent<WorldBoardLink>();
  link.board = world;
  link.game = b.game;
  link.endless = b.game->defsMainGame;
  link.tape = b.tape;
  link.settings = b.settings;
  // The RANKS panel works through the leaderboard manager, so it is enough to give that the board
  // and a way to play a record.
  if (LeaderboardManager* lb = b.screenLinks.leaderboard) {
    lb->world = world;
    // The folder is copied into the callback, which is called long after this function has ended.
    lb->watchRecord = [folder](const std::string& record, std::string& error) {
      return ReplayLauncher::Play(record, folder, error);
    };
  }
  EngineLog::Info("the world board is " + url);
}

// The day's best mission attempt as a translucent figure with its rope.
void BuildGhost(GameBuild& b) {
  Scene& scene = b.scene;
  CharacterModel ghost =
      BuildCharacter(scene, nullptr, {b.look, b.assets.pieces.get(), b.assets.inventory->zappedMaterial, false});
  // Renamed because BuildCharacter calls every figure "Model", as it did the player's. The ghost
  // was built with ragdoll off, so its list of limbs is empty and it cannot go limp.
  ghost.model->gameObject().name = "Ghost";
  const DataNode data = b.playerData["ghost"];
  auto material = Material::Create("Ghost", data["colour"].asColor());
  material->lit = false;
  std::vector<Renderer*> renderers;
  ghost.model->gameObject().GetComponentsInChildren<Renderer>(renderers, true);
  // One material replaces suit, skin, trousers and features alike, so the whole figure takes a
  // single colour. The rope below uses the same one.
  for (Renderer* r : renderers) r->SetSharedMaterial(material);
  SceneObject& rope = scene.CreateObject("GhostRope");
  auto mesh = std::make_shared<Mesh>();
  const float thick = data.FloatIn("ropeThickness", 0.005f, 0.5f);
  // The box is 1 long and centred on its origin; moving it by 0.5 makes it run from z 0 to z 1.
  // The rope's object can then sit at one end, be turned towards the other and be scaled along z
  // by the distance between them.
  mesh->Append(*MeshBuilder::Box({thick, thick, 1}),
               Matrix4x4::TRS({0, 0, 0.5f}, Quaternion::identity(), Vector3::one()));
  mesh->Touch();
  rope.AddComponent<MeshRenderer>(mesh, material);
  auto& g = b.gameObj->AddComponent<Ghost>();
  // The tape must already be on the build, so the ghost comes after BuildRunTape.
  g.tape = b.tape;
  g.game = b.game;
  g.settings = b.settings;
  g.figure = ghost.model;
  g.rope = &rope.transform();
  g.limbs = ghost.animator;
  g.depth = data.FloatIn("depth", -20, 20);
}

// WATCH's figure: the player's look without the costume's pieces, with a rope.
void BuildWatch(GameBuild& b) {
  Scene& scene = b.scene;
  CharacterModel seen =
      BuildCharacter(scene, nullptr, {b.look, b.assets.pieces.get(), b.assets.inventory->zappedMaterial, false});
  seen.model->gameObject().name = "WatchFigure";
  seen.model->gameObject().AddComponent<Interpolated>();
  // The watched figure has a tracker of its own, so its movement does not mix with that of the
  // player's tracker.
  auto& tracker = scene.CreateObject("WatchTracker").AddComponent<MovingObject>();
  tracker.reportRenderer = seen.torso;
  SceneObject& rope = scene.CreateObject("WatchRope");
  auto mesh = std::make_shared<Mesh>();
  // The same unit box as the ghost's rope, from z 0 to z 1, but with a fixed thickness and its
  // colour in the mesh.
  mesh->Append(*MeshBuilder::Box({0.06f, 0.06f, 1}, {0.85f, 0.85f, 0.8f, 1}),
               Matrix4x4::TRS({0, 0, 0.5f}, Quaternion::identity(), Vector3::one()));
  mesh->Touch();
  rope.AddComponent<MeshRenderer>(mesh, Material::Create("Watch rope"));
  rope.AddComponent<Interpolated>();
  // The component itself was added in BuildScreensAndRoom, so that the screens could link to it.
  // It gets its tape, dolly and figure only here, when all of them exist.
  RunWatch& w = *b.watch;
  w.tape = b.tape;
  w.game = b.game;
  w.dolly = b.game->dolly;
  w.figureTracker = &tracker;
  w.figure = seen.model;
  w.rope = &rope.transform();
  w.regionsFollow = &b.centre->transform();
  w.canvas = scene.FindComponent<Canvas>(true);
  const CharacterModel& worn = b.visual;
  // Pairs each renderer of the player's figure with its counterpart on the watched one. Both
  // figures come from BuildCharacter, which adds parts in a fixed order, so equal indices mean the
  // same part: one torso, two arms, two legs, and the head with two hands, eight pairs in all. The
  // loops stop at the shorter list, so a difference between the figures would leave parts unpaired
  // and not read past an end.
  w.dress.emplace_back(worn.torso, seen.torso);
  for (size_t i = 0; i < worn.suit.size() && i < seen.suit.size(); ++i)
    w.dress.emplace_back(worn.suit[i], seen.suit[i]);
  for (size_t i = 0; i < worn.accent.size() && i < seen.accent.size(); ++i)
    w.dress.emplace_back(worn.accent[i], seen.accent[i]);
  for (size_t i = 0; i < worn.skin.size() && i < seen.skin.size(); ++i)
    w.dress.emplace_back(worn.skin[i], seen.skin[i]);
}

// Puts the whole game together in a fixed order: data and physics, settings, the game controller
// and its sounds, then the stages that share a GameBuild. It returns false when the platform
// cannot be set up.
bool BuildGameScene(Engine& engine, std::string& error) {
  Scene& scene = engine.scene();
  SceneAssets& assets = SceneAssets::Create(scene);
  // The catalogues are read and checked on worker threads while the scene
  // is put together; a broken one stops the build where it is first needed.
  auto inventoryLater = std::async(std::launch::async, [] { return ShopInventory::Load(); });
  // Each future from std::async waits for its worker when it is destroyed, so the early return
  // below cannot leave a load running behind it. An exception in a worker is kept and thrown again
  // by get().
  auto piecesLater = std::async(std::launch::async, [] { return CostumePieces::Load(); });
  auto levelsLater = std::async(std::launch::async, [] { return LevelCatalog::Load(); });
  DataNode root = assets.Keep(DataDocument::Load("game.json"));
  const DataNode world = root["world"], gameData = root["game"], playerData = root["player"];

  if (!SetUpPlatform(engine, error)) return false;
  auto& physics = scene.AddSystem<PhysicsWorld2D>();
  const Vector2 gravity = world["gravity"].asVector2();
  // The test is turned round so that values that are not numbers fail as well. A gravity of (0,
  // -9.81) passes; 0 or an upward pull on y does not.
  if (!(std::fabs(gravity.x) <= 1000 && gravity.y < 0 && gravity.y >= -1000))
    world["gravity"].Fail("gravity pulls down (y < 0), at most 1000 units/s² on each axis");
  physics.SetGravity(gravity);
  auto& ragdoll = scene.AddSystem<RagdollWorld>();
  // Falling limbs get the same pull as the player's body, with nothing along z.
  ragdoll.SetGravity({gravity.x, gravity.y, 0});

  // Settings first: everything else reads it.
  assets.inventory = std::make_unique<ShopInventory>(inventoryLater.get());
  assets.texts = std::make_unique<GameTexts>(GameTexts::Load());
  auto& settings = scene.CreateObject("SavedSettings").AddComponent<SavedSettings>();
  settings.services = &engine.services();
  settings.shopInventory = assets.inventory.get();
  settings.tenjinApiKey = AnalyticsClient::ConfiguredApiKey();
  // The listener keeps a reference to the settings, so they have to exist for as long as pauses
  // are reported.
  Application::AddPauseListener([&settings](bool paused) { settings.OnApplicationPause(paused); });

  SceneObject& gameObj = scene.CreateObject("GameController");
  auto& game = gameObj.AddComponent<GameController>();
  game.distanceScale = gameData.FloatIn("distanceScale", 0.0001f, 100.0f);
  game.targetFps = gameData.IntIn("targetFps", 1, 1000);
  game.NotificationForChestNumber = gameData.IntIn("NotificationForChestNumber", 0, 1000);
  // A list of whole numbers, each in [lo, hi].
  auto ints = [](const DataNode& arr, int lo, int hi, const char* what) {
    // Stops at the first bad entry and names its range: with 1 to 1000000, a 0 in the list fails.
    // An empty list is refused before that, so callers can count on at least one value.
    std::vector<int> v;
    arr.RequireSize(1, 1000);
    arr.ForEach([&](const DataNode& n, size_t) {
      const int x = n.asInt();
      if (x < lo || x > hi) n.Fail(Str(what, " must be in [", lo, ", ", hi, "]"));
      v.push_back(x);
    });
    return v;
  };
  game.unlockDistances = ints(gameData["unlockDistances"], 1, 1000000, "an unlock distance in metres");
  game.dailyRewardDelaysSeconds =
      ints(gameData["dailyRewardDelaysSeconds"], 1, 366 * 24 * 3600, "a chest delay in seconds");
  // The longest delay in the list, so delays of 60, 3600 and 600 seconds give 3600. Reading the
  // result of max_element is sound because the list cannot be empty.
  settings.maxChestDelaySeconds =
      *std::max_element(game.dailyRewardDelaysSeconds.begin(), game.dailyRewardDelaysSeconds.end());
  game.settings = &settings;
  // The settings were made before the game and reach it only through these hooks, so they need no
  // pointer to it.
  settings.game.OnGdprChanged = [&game] { game.OnGdprChanged(); };
  settings.game.PlayMusic = [&game] { game.PlayMusic(); };
  settings.game.StopMusic = [&game] { game.StopMusic(); };

  GameSounds& sounds = BuildSounds(scene, assets);
  game.music = sounds.music;
  auto& musicDirector = gameObj.AddComponent<MusicDirector>();
  musicDirector.game = &game;
  musicDirector.cue = sounds.musicCue;
  musicDirector.runFrom = sounds.musicRunFrom;

  // The DataNodes are passed by value, while engine, scene and assets are held by reference.
  GameBuild b(engine, scene, assets, root, playerData, playerData["look"]);
  b.piecesLater = &piecesLater;
  b.levelsLater = &levelsLater;
  b.settings = &settings;
  b.gameObj = &gameObj;
  b.game = &game;
  b.sounds = &sounds;
  // The six stages must keep this order. The glow and the controller need the figure, the world
  // needs the controller, the services fill part of the screens' links, and the screens need the
  // world's markers and camera.
  BuildPlayerBody(b);
  BuildPlayerGlow(b);
  BuildPlayerController(b);
  BuildWorld(b);
  BuildServices(b);
  BuildScreensAndRoom(b);
  PlayerController2D& player = *b.player;
  const WaterParts& water = b.water;

  // The bot is given the height of the water line, which exists only once BuildWorld has run.
  if (engine.options().autoplay) AutoplayBot::Install(engine, game, player, water.line->position().y);

  // Closing the game on a game-over panel keeps the run's diamonds.
  engine.AtExit([&game] { game.CreditUnclaimedDiamonds(); });

  // The tape goes first because the three calls after it store a pointer to it. A replay that
  // cannot be played asks the application to quit but still returns here, so the rest of the scene
  // is built all the same.
  BuildRunTape(b);
  BuildWorldBoard(b);
  BuildGhost(b);
  BuildWatch(b);

  auto& recorder = gameObj.AddComponent<RunRecorder>();
  recorder.game = &game;
  recorder.player = &player;
  // Like the screen's summary, this one reads the recorder when it is asked for, so it covers the
  // runs up to that moment.
  engine.AddSummary([&recorder] {
    nlohmann::json j;
    recorder.WriteSummary(j);
    return j.dump();
  });
  // Has to stay last: the stages above are what read the data files, and before they have finished
  // many entries would still be unread.
  SceneAssets::CheckAllRead(scene);
  EngineLog::Info("Game scene built");
  return true;
}

}  // namespace qm
