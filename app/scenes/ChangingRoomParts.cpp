#include "app/scenes/ChangingRoomParts.h"

#include <cmath>

#include "app/scenes/SceneParts.h"
#include "game/catalogue/CostumePieces.h"
#include "game/catalogue/ShopInventory.h"
#include "game/flow/ChangingRoom.h"
#include "game/flow/CharacterView.h"
#include "game/flow/DirectorBooth.h"
#include "game/flow/GameController.h"
#include "game/meta/ChangingRoomView.h"
#include "game/meta/ShopUi.h"
#include "game/player/PlayerAttachments.h"
#include "game/player/PuppetRig.h"
#include "game/scenery/Spin.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTexture.h"

namespace qm {

namespace {

// Adds one mesh with a material of its own, named like the object. Returning the object lets the
// caller turn it or change its material without touching another shape.
SceneObject& Shape(Scene& scene, const char* name, Transform* under, Vector3 at, std::shared_ptr<Mesh> mesh, Color c) {
  SceneObject& o = scene.CreateObject(name, under);
  o.transform().SetLocalPosition(at);
  o.AddComponent<MeshRenderer>(std::move(mesh), Material::Create(name, c));
  return o;
}

// A tongue of flame: its height flickers, each at a pace of its own.
class FlameFlicker : public Component {
 public:
  float phase = 0, rate = 9;
  void Update() override {
    const float t = scene().time().time() * rate + phase;
    const float h = 0.8f + 0.14f * std::sin(t) + 0.08f * std::sin(t * 2.3f + 1.7f);
    transform().SetLocalScale({1, h, 1});
  }
};

// The avatar's own moves on top of its poses: "PunchAir" and
// "CostumeChanged" raise its arms for a moment.
void AddCheer(AnimationController& a, PuppetRig& rig) {
  a.AddTrigger("PunchAir");
  a.AddTrigger("CostumeChanged");
  a.AddBool("IsRewardAvatar");
  // BuildCharacter has already added this layer and its "Idle" state, which the last transition
  // below returns to, so the animator must come from there.
  AnimLayer& layer = a.layer(0);
  a.AddState(layer, "Cheer", 0.8f, false).OnEnter([&rig] { rig.SetPose(PuppetRig::Pose::Hanging); });
  a.AddAnyStateTransition(layer, "Cheer").When(AnimationController::StringToHash("PunchAir"));
  a.AddAnyStateTransition(layer, "Cheer").When(AnimationController::StringToHash("CostumeChanged"));
  // Exit time 1 is the end of the state's 0.8 length. Entering "Idle" then runs that state's own
  // callback, which puts the rig back in the idle pose.
  a.AddTransition(layer, "Cheer", "Idle").AtExitTime(1.0f);
}

// Puts a costume on a model once its pieces have been switched off at start.
class IconDresser : public Component {
 public:
  CharacterModel model;
  const Costume* costume = nullptr;
  // The costume is dereferenced here, so whoever adds the component must set it before Start runs.
  void Start() override { WearCostume(*costume, model.torso, model.suit, model.accent, model.attachments, _pieces); }

 private:
  std::vector<Attachment*> _pieces;
};

// Switches its camera and model off once the camera has drawn its picture.
class IconShot : public Component {
 public:
  Camera* camera = nullptr;
  SceneObject* subject = nullptr;
  void LateUpdate() override {
    // A negative frame number counts as not drawn yet, so camera and model stay active until the
    // texture holds a picture.
    if (camera && camera->targetTexture && camera->targetTexture->lastDrawnFrame() >= 0) {
      if (subject) subject->SetActive(false);
      gameObject().SetActive(false);
    }
  }
};

}  // namespace

namespace {

// The chest's shapes in its tier-0 colours: its body (recoloured by tier as
// a whole) and its trim.
struct ChestShapes {
  Scene& scene;
  ChestModel& c;
  SceneObject& Body(const char* name, Transform* under, Vector3 at, Vector3 size) {
    SceneObject& o = Shape(scene, name, under, at, MeshBuilder::Box(size), c.bodyColours[0]);
    c.body.push_back(o.GetComponent<MeshRenderer>());
    return o;
  }
  // Trim laid on the base's faces is drawn after them (`order`): triangles
  // are sorted by depth alone, and a big face's middle can lie nearer the
  // eye than a thin strap on it. The lid's trim turns with the lid and is
  // sorted with it.
  SceneObject& Trim(const char* name, Transform* under, Vector3 at, std::shared_ptr<Mesh> mesh, int order = 1) {
    SceneObject& o = Shape(scene, name, under, at, std::move(mesh), c.bandColours[0]);
    auto* r = o.GetComponent<MeshRenderer>();
    r->sortingOrder = order;
    c.band.push_back(r);
    return o;
  }
};

// The base with its straps and lock, facing the camera (towards -z); 1.6 x 0.9 x 1.0.
void BuildChestBase(ChestShapes& k, Transform* root, const DataNode& d) {
  k.Body("ChestBase", root, {0, 0.45f, 0}, {1.6f, 0.9f, 1.0f});
  for (float x : {-0.5f, 0.5f}) k.Trim("ChestStrap", root, {x, 0.45f, -0.51f}, MeshBuilder::Box({0.14f, 0.92f, 0.04f}));
  k.Trim("ChestLock", root, {0, 0.78f, -0.53f}, MeshBuilder::Box({0.3f, 0.34f, 0.06f}));
  SceneObject& keyhole = Shape(k.scene, "ChestKeyhole", root, {0, 0.76f, -0.565f},
                               MeshBuilder::Box({0.06f, 0.14f, 0.01f}), d["chestKeyholeColour"].asColor());
  keyhole.GetComponent<MeshRenderer>()->sharedMaterial()->lit = false;
  keyhole.GetComponent<MeshRenderer>()->sortingOrder = 2;
}

// The light inside, under the lid: a glowing floor and beams, seen as the lid rises.
void BuildChestGlow(ChestShapes& k, Transform* root, const DataNode& d) {
  Scene& scene = k.scene;
  const Color glow = d["chestGlowColour"].asColor();
  SceneObject& light = scene.CreateObject("ChestGlow", root);
  light.transform().SetLocalPosition({0, 0.9f, 0});
  SceneObject& floor =
      Shape(scene, "ChestGlowFloor", &light.transform(), {0, 0.0f, 0}, MeshBuilder::Box({1.44f, 0.03f, 0.84f}), glow);
  floor.GetComponent<MeshRenderer>()->sharedMaterial()->lit = false;
  floor.GetComponent<MeshRenderer>()->sortingOrder = 1;
  Color beam = glow;
  beam.a = 0.6f;
  for (int i = 0; i < 3; ++i) {
    const float x = -0.45f + 0.45f * static_cast<float>(i), h = i == 1 ? 1.6f : 1.15f;
    SceneObject& b = Shape(scene, "ChestBeam", &light.transform(), {x, h * 0.5f, 0.05f},
                           MeshBuilder::Box({i == 1 ? 0.34f : 0.22f, h, 0.02f}), beam);
    b.transform().SetLocalEulerAngles({0, 0, (static_cast<float>(i) - 1.0f) * -14.0f});
    b.GetComponent<MeshRenderer>()->sharedMaterial()->lit = false;
    b.GetComponent<MeshRenderer>()->sortingOrder = 3;
  }
  light.SetActive(false);
  k.c.glow = &light;
}

// The lid hangs on its back edge; its own straps and lock plate ride with it.
void BuildChestLid(ChestShapes& k, Transform* root) {
  SceneObject& hinge = k.scene.CreateObject("ChestHinge", root);
  hinge.transform().SetLocalPosition({0, 0.9f, 0.5f});
  k.c.hinge = &hinge.transform();
  Transform* lid = k.c.hinge;
  k.Body("ChestLid", lid, {0, 0.16f, -0.53f}, {1.66f, 0.32f, 1.06f});
  k.Body("ChestLidTop", lid, {0, 0.36f, -0.53f}, {1.5f, 0.1f, 0.86f});
  for (float x : {-0.5f, 0.5f})
    k.Trim("ChestLidStrap", lid, {x, 0.2f, -0.53f}, MeshBuilder::Box({0.15f, 0.44f, 1.1f}), 0);
  k.Trim("ChestLidLatch", lid, {0, 0.05f, -1.08f}, MeshBuilder::Box({0.22f, 0.2f, 0.05f}), 0);
}

// Epic and up: metal corners at the front and studs along the rim. Legendary:
// a jewel on the lock and a crest on the lid.
void BuildChestTierParts(ChestShapes& k, Transform* root, const DataNode& d) {
  Scene& scene = k.scene;
  ChestModel& c = k.c;
  SceneObject& corners = scene.CreateObject("ChestCorners", root);
  for (float x : {-0.78f, 0.78f})
    k.Trim("ChestCorner", &corners.transform(), {x, 0.45f, -0.48f}, MeshBuilder::Box({0.12f, 0.94f, 0.12f}));
  c.epicParts.push_back(&corners);
  SceneObject& studs = scene.CreateObject("ChestStuds", root);
  for (float x : {-0.27f, 0.27f})
    for (float y : {0.2f, 0.45f})
      k.Trim("ChestStud", &studs.transform(), {x, y, -0.53f}, MeshBuilder::Sphere(0.05f, 6), 2);
  c.epicParts.push_back(&studs);

  SceneObject& jewel = Shape(scene, "ChestJewel", root, {0, 0.86f, -0.57f}, MeshBuilder::Diamond(0.09f, 0.16f, 6),
                             d["chestJewelColour"].asColor());
  jewel.transform().SetLocalEulerAngles({90, 0, 0});
  jewel.GetComponent<MeshRenderer>()->sharedMaterial()->emission = d["chestJewelColour"].asColor() * 0.35f;
  jewel.GetComponent<MeshRenderer>()->sortingOrder = 3;
  c.legendaryParts.push_back(&jewel);
  SceneObject& crest = scene.CreateObject("ChestCrest", c.hinge);
  k.Trim("ChestCrestRidge", &crest.transform(), {0, 0.44f, -0.53f}, MeshBuilder::Box({1.2f, 0.08f, 0.16f}), 0);
  for (float x : {-0.45f, 0.0f, 0.45f})
    k.Trim("ChestCrestPoint", &crest.transform(), {x, 0.56f, -0.53f}, MeshBuilder::Cone(0.2f, 0.07f, 6), 0);
  c.legendaryParts.push_back(&crest);
}

// Legendary: tongues of flame rising from the floor along the chest's foot,
// front and sides: an orange one with a yellow heart, of uneven heights,
// flickering.
void BuildChestFlames(Scene& scene, ChestModel& c, Transform* root, const DataNode& d) {
  SceneObject& flames = scene.CreateObject("ChestFlames", root);
  const Color flame = d["chestFlameColour"].asColor(), core = d["chestFlameCoreColour"].asColor();
  auto tongue = [&](Vector3 at, float h, float r, int i) {
    SceneObject& t = scene.CreateObject("Flame", &flames.transform());
    t.transform().SetLocalPosition(at);
    auto& flicker = t.AddComponent<FlameFlicker>();
    flicker.phase = static_cast<float>(i) * 2.1f;
    flicker.rate = 8.0f + static_cast<float>(i % 3) * 1.7f;
    for (int layer = 0; layer < 2; ++layer) {
      const float lh = layer ? h * 0.6f : h, lr = layer ? r * 0.55f : r;
      SceneObject& cone =
          Shape(scene, layer ? "FlameCore" : "FlameTongue", &t.transform(), {0, lh * 0.5f, layer ? -0.04f : 0.0f},
                MeshBuilder::Cone(lh, lr, 7), layer ? core : flame);
      auto* mr = cone.GetComponent<MeshRenderer>();
      mr->sharedMaterial()->lit = false;
      mr->sortingOrder = 3 + layer;
    }
  };
  int n = 0;
  for (int i = 0; i < 6; ++i) {
    const float x = -0.75f + 0.3f * static_cast<float>(i);
    tongue({x, -0.02f, -0.6f}, 0.42f + 0.14f * static_cast<float>((i * 3) % 4), 0.15f, n++);
  }
  for (float x : {-0.9f, 0.9f})
    for (float z : {-0.25f, 0.2f}) tongue({x, -0.02f, z}, 0.5f + 0.2f * (z > 0), 0.14f, n++);
  flames.SetActive(false);
  c.flames = &flames;
}

}  // namespace

// The daily chest's prop: a lidded chest with straps and a lock, its lid on
// a hinge along its back edge and a light inside. The epic chest adds metal
// corners and studs, the legendary one a jewel, a crest and flames; each
// tier has colours of its own.
ChestModel BuildChestModel(Scene& scene, SceneObject& chest, const DataNode& d) {
  ChestModel c;
  Transform* root = &chest.transform();
  const DataNode tiers = d["chestTiers"];
  tiers.RequireSize(3, 3);
  tiers.ForEach([&](const DataNode& t, size_t i) {
    c.bodyColours[i] = t["body"].asColor();
    c.bandColours[i] = t["band"].asColor();
  });
  c.lidOpenDegrees = d.FloatIn("chestLidDegrees", 10, 170);
  ChestShapes shapes{scene, c};
  BuildChestBase(shapes, root, d);
  BuildChestGlow(shapes, root, d);
  BuildChestLid(shapes, root);
  BuildChestTierParts(shapes, root, d);
  BuildChestFlames(scene, c, root, d);
  return c;
}

constexpr float kAvatarRaise = 0.85f;

namespace {

// The prizes stand apart from the avatar, each framed by its own viewpoint.
struct RoomPrizes {
  SceneObject* chest = nullptr;
  ChestModel chestModel;
  SceneObject* packs = nullptr;
  SceneObject* diamond = nullptr;
  ParticleSystem* flare = nullptr;
};

RoomPrizes BuildRoomPrizes(Scene& scene, Transform* stage, const DataNode& d) {
  RoomPrizes p;
  SceneObject& chest = scene.CreateObject("RewardChest", stage);
  chest.transform().SetLocalPosition({-12, 0, 0});
  const ChestModel chestModel = BuildChestModel(scene, chest, d);
  // The chest stands on a round floor in front of a soft spot, as the avatar
  // does in the shop; both are drawn first, behind everything on them.
  Shape(scene, "ChestFloor", &chest.transform(), {0, -0.06f, 0}, MeshBuilder::Cylinder(0.1f, 1.6f, 32),
        d["floorColour"].asColor())
      .GetComponent<MeshRenderer>()
      ->sortingOrder = -1;
  SceneObject& chestSpot = Shape(scene, "ChestSpot", &chest.transform(), {0, 1.1f, 2.0f},
                                 MeshBuilder::Cylinder(0.05f, 1.7f, 32), d["spotColour"].asColor());
  chestSpot.transform().SetLocalEulerAngles({90, 0, 0});
  chestSpot.GetComponent<MeshRenderer>()->sharedMaterial()->lit = false;
  chestSpot.GetComponent<MeshRenderer>()->sortingOrder = -1;
  SceneObject& packs = scene.CreateObject("RewardBackpacks", stage);
  packs.transform().SetLocalPosition({12, 1.0f, 0});
  Shape(scene, "Stand", stage, {12, 0.3f, 0}, MeshBuilder::Cylinder(0.6f, 0.7f, 24), d["standColour"].asColor());
  // The won diamond stands on the backpacks' stand: both are filmed from one viewpoint.
  SceneObject& diamond = Shape(scene, "RewardDiamond", stage, {12, 1.3f, 0}, MeshBuilder::Diamond(0.6f, 1.0f, 8),
                               d["diamondColour"].asColor());
  diamond.AddComponent<Spin>().ySpinRate = d.FloatIn("diamondSpinRate", -720, 720);
  ParticleSystem& flare = BuildBurst(scene, "PrizeFlare", d["flareColour"].asColor(), d.IntIn("flareCount", 1, 500));
  flare.transform().SetParent(stage, false);
  flare.transform().SetLocalPosition({0, 1.2f, -0.5f});
  flare.gravityModifier = 0;
  p.chest = &chest;
  p.chestModel = chestModel;
  p.packs = &packs;
  p.diamond = &diamond;
  p.flare = &flare;
  return p;
}

// The shop's avatar, its turning view and the camera cuts use the room.
void WireRoom(ChangingRoom& room, RoomParts& parts, SceneObject& avatar, Camera& cam, const DataNode& d,
              const RoomLinks& links) {
  if (ShopUi* shop = links.shop) {
    shop->posedAvatarRenderer = parts.avatar.torso;
    shop->posedAvatarSuit = parts.avatar.suit;
    shop->posedAvatarAccent = parts.avatar.accent;
    shop->posedAvatarAttachments = parts.avatar.attachments;
    shop->posedAvatarAnimator = parts.avatar.animator;
    shop->backpackParent = parts.avatar.backpackParent;
    if (ChangingRoomView* view = shop->changingRoomView) {
      view->spinTransform = &avatar.transform();
      view->spinScale = d.FloatIn("spinScale", -100, 100);
      view->startYRot = d.FloatIn("startYRot", -720, 720);
      view->startYRotBackpack = d.FloatIn("startYRotBackpack", -720, 720);
      view->resetViewAfterSeconds = d.FloatIn("resetViewAfterSeconds", 0, 60);
      view->backpackParent = parts.avatar.backpackParent;
      room.changingRoomView = view;
    }
  }
  if (DirectorBooth* booth = links.booth) {
    booth->changingRoom = &room;
    booth->gameCamera = links.gameCamera;
    booth->changingRoomCamera = &cam;
    booth->changingRoomView = room.changingRoomView;
  }
  if (links.game) links.game->changingRoom = &room;
}

}  // namespace

RoomParts BuildChangingRoom(Scene& scene, const DataNode& d, const DataNode& look, const RoomLinks& links) {
  RoomParts parts;
  SceneObject& root = scene.CreateObject("ChangingRoomStage");
  const Vector3 origin = d["origin"].asVector3();
  root.transform().SetPosition(origin);
  Transform* stage = &root.transform();

  // The shop's backdrop: a wall, a round floor and a warm spot behind the avatar.
  SceneObject& background = scene.CreateObject("ShopBackground", stage);
  Shape(scene, "Backdrop", &background.transform(), {0, 1.5f, 3}, MeshBuilder::Box({14, 10, 0.2f}),
        d["backdropColour"].asColor());
  Shape(scene, "Floor", &background.transform(), {0, -0.6f, 0}, MeshBuilder::Cylinder(0.1f, 2.2f, 32),
        d["floorColour"].asColor());
  auto& spot = Shape(scene, "Spot", &background.transform(), {0, 1.3f, 2.85f}, MeshBuilder::Cylinder(0.05f, 1.5f, 32),
                     d["spotColour"].asColor());
  spot.transform().SetLocalEulerAngles({90, 0, 0});
  spot.GetComponent<MeshRenderer>()->sharedMaterial()->lit = false;

  // The posed avatar, turned by a drag or by the turntable.
  SceneObject& avatar = scene.CreateObject("PosedAvatar", stage);
  // The figure's root is its body's middle: raised so that its feet stand on the floor.
  avatar.transform().SetLocalPosition({0, kAvatarRaise, 0});
  parts.avatar =
      BuildCharacter(scene, &avatar.transform(), {look, links.pieces, links.inventory->zappedMaterial, false});
  parts.avatar.figure->SetLocalEulerAngles({0, d.FloatIn("figureYaw", -360, 360), 0});
  parts.avatar.attachments->authoritativeLocalTransformSource = links.playerAttachments;
  AddCheer(*parts.avatar.animator, *parts.avatar.rig);

  const RoomPrizes prizes = BuildRoomPrizes(scene, stage, d);

  // The room camera and its viewpoints, each framing its subject in its window.
  SceneObject& camObj = scene.CreateObject("RoomCamera");
  auto& cam = camObj.AddComponent<Camera>();
  cam.fieldOfView = d.FloatIn("fieldOfView", 5, 120);
  cam.nearClipPlane = 0.1f;
  cam.farClipPlane = 60;
  cam.fog = false;  // the course's fog is not the room's
  cam.clearColor = d["backdropColour"].asColor();
  cam.depth = -10;
  // The mission bundle shares the reward viewpoint: it frames whichever of its windows is on screen.
  auto viewpoint = [&](const char* name, Transform* subject, float height, Vector3 aim,
                       std::vector<RawImage*> windows) {
    SceneObject& o = scene.CreateObject(name);
    auto& v = o.AddComponent<RoomViewpoint>();
    v.subject = subject;
    v.subjectHeight = height;
    v.aimOffset = aim;
    v.windows = std::move(windows);
    v.fill = d.FloatIn("avatarFill", 0.1f, 1);
    v.fieldOfView = cam.fieldOfView;
    o.transform().SetPosition(origin + Vector3{0, 1, -8});
    return &o.transform();
  };
  auto& room = scene.CreateObject("ChangingRoom").AddComponent<ChangingRoom>();
  room.roomCam = &cam;
  const std::vector<RawImage*> rewards{links.rewardWindow, links.bundleWindow, links.chestWindow};
  // The character stands from about 1.35 below its root to 0.85 above: framed whole, feet to head.
  const Vector3 figureMiddle{0, -0.25f, 0};
  room.shopViewpoint = viewpoint("ShopViewpoint", &avatar.transform(), 2.3f, figureMiddle, {links.shopWindow});
  room.rewardCostumeViewpoint = viewpoint("RewardCostumeViewpoint", &avatar.transform(), 2.3f, figureMiddle, rewards);
  room.rewardChestViewpoint =
      viewpoint("RewardChestViewpoint", &prizes.chest->transform(), 3.0f, {0, 0.85f, 0}, rewards);
  if (auto* v = room.rewardChestViewpoint->gameObject().GetComponent<RoomViewpoint>()) {
    // From above and a little aside, so that the chest reads as a box and its open lid shows inside.
    v->pitch = d.FloatIn("chestViewPitch", -80, 80);
    v->yaw = d.FloatIn("chestViewYaw", -80, 80);
  }
  room.rewardBackpackViewpoint =
      viewpoint("RewardBackpackViewpoint", &prizes.packs->transform(), 2.0f, {0, 0.1f, 0}, rewards);
  for (RawImage* w : {links.shopWindow, links.rewardWindow, links.bundleWindow, links.chestWindow})
    if (w) room.targetImages.push_back(w);
  room.shopBackground = &background;
  room.posedAvatar = &avatar;
  room.rewardChest = prizes.chest;
  room.chest = prizes.chestModel;
  room.rewardBackpacks = prizes.packs;
  room.rewardDiamond = prizes.diamond;
  room.avatarAnimator = parts.avatar.animator;
  room.prizeFlare = prizes.flare;
  parts.room = &room;

  WireRoom(room, parts, avatar, cam, d, links);
  return parts;
}

// ---- the item pictures ----

ShopIcons::ShopIcons() = default;
// Defined here because the header only declares RenderTexture, and destroying the map's
// unique_ptrs needs the complete type.
ShopIcons::~ShopIcons() = default;

void ShopIcons::BuildIcons() {
  // Only a call that really builds is counted. One that comes before the inventory or the look is
  // set returns without effect, and a later call can still do the work.
  if (_builds > 0 || !inventory || !look) return;
  ++_builds;
  Scene& s = scene();
  const int size = iconSize;
  const float fov = iconFieldOfView;
  const Vector3 origin = stage;
  int slot = 0;
  // One camera and one model per item, far apart so that each camera sees its own.
  auto shoot = [&](const std::string& uid, SceneObject& subject, Vector3 aim, float height) {
    auto tex = std::make_unique<RenderTexture>(size, size, 16);
    tex->name = "Icon " + uid;
    SceneObject& camObj = s.CreateObject("IconCamera " + uid);
    auto& cam = camObj.AddComponent<Camera>();
    cam.fieldOfView = fov;
    cam.nearClipPlane = 0.1f;
    cam.farClipPlane = 20;
    cam.fog = false;
    cam.clearColor = Color::clear();
    cam.targetTexture = tex.get();
    cam.depth = -20;
    // Half the height over the tangent of half the angle gives the distance at which the height
    // just fills the picture. For 2.25 units at 24 degrees that is 1.125 / 0.2126, about 5.3 units
    // back and well within the far plane.
    const float distance = height * 0.5f / std::tan(fov * 0.5f * Mathf::Deg2Rad);
    camObj.transform().SetPosition(subject.transform().position() + aim + Vector3{0, 0, -distance});
    auto& shot = camObj.AddComponent<IconShot>();
    shot.camera = &cam;
    shot.subject = &subject;
    // The map owns the texture and the camera merely points at it. Moving the unique_ptr leaves
    // the texture at the same address, so the pointer set above stays good.
    _icons.emplace(uid, std::move(tex));
  };
  for (const Costume& c : inventory->costumes) {
    SceneObject& stand = s.CreateObject("IconModel " + c.Uid);
    // Both loops share the slot counter, so the backpacks carry on where the costumes end. Slot 2,
    // for one, stands 60 units along x, and the gap of 30 exceeds the cameras' far plane of 20.
    stand.transform().SetPosition(origin + Vector3{static_cast<float>(slot++) * 30.0f, 0, 0});
    CharacterModel m = BuildCharacter(s, &stand.transform(), {*look, pieces, inventory->zappedMaterial, false});
    m.figure->SetLocalEulerAngles({0, -20, 0});
    auto& dresser = stand.AddComponent<IconDresser>();
    dresser.model = m;
    // Points into the inventory's own list, which must stay unchanged until the dresser's Start
    // has run.
    dresser.costume = &c;
    shoot(c.Uid, stand, {0, 0.62f, 0}, 2.25f);
  }
  for (const Backpack& b : inventory->backpacks) {
    SceneObject& stand = s.CreateObject("IconModel " + b.Uid);
    stand.transform().SetPosition(origin + Vector3{static_cast<float>(slot++) * 30.0f, 0, 0});
    // Turning the stand turns pack and hook together. The camera is placed from the stand's
    // position alone, so its own direction is not affected.
    stand.transform().SetRotation(Quaternion::Euler(10, 160, 0));
    SceneObject& pack = s.Instantiate(b.Prefab, &stand.transform());
    pack.transform().SetLocalPosition({0, 0, 0});
    SceneObject& hook = s.Instantiate(b.HookPrefab, &stand.transform());
    // The pack was moved to the stand's origin, so its model position is taken off the hook point
    // too, which keeps the distance between the two.
    hook.transform().SetLocalPosition(b.visualHookPointLocalPos - b.packModel.position);
    shoot(b.Uid, stand, {0, 0.1f, 0}, 1.5f);
  }
}

RenderTexture* ShopIcons::IconOf(std::string_view uid) {
  // The map's transparent comparison finds a string_view without making a string. An unknown item,
  // or a call before the pictures are built, gives null.
  auto it = _icons.find(uid);
  return it == _icons.end() ? nullptr : it->second.get();
}

}  // namespace qm
