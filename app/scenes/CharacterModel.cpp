/*
 * Turns a look from the data into a jointed figure and hands back pointers to its parts in a
 * CharacterModel. BuildCharacter makes the torso first, then the head, arms and legs beside it,
 * filling one rig bone for each limb, and binds the rig after the last one. Costume pieces and the
 * pack anchor then go onto those same parts. The animation graph comes last, because its states
 * and blends call into the finished rig. With ragdoll off the figure is the same to look at but
 * has no physics limbs.
 */
#include "app/scenes/CharacterModel.h"

#include <cmath>
#include <string>

#include "game/catalogue/CostumePieces.h"
#include "game/player/PlayerAttachments.h"
#include "game/player/Puppet.h"
#include "game/player/PuppetRig.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/RagdollLimb.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace qm {

namespace {

// The animation graph: the five parameters the puppet and the player set,
// and one state per pose, each telling the rig where to go and blending it
// by the parameter it reads.
AnimationController& BuildAnimator(SceneObject& on, PuppetRig& rig) {
  // The callbacks below keep a reference to the rig, so the rig must live as long as this
  // controller. BuildCharacter puts both on the "Model" object.
  auto& a = on.AddComponent<AnimationController>();
  // The transitions find these parameters through Puppet's constants, so the names here must stay
  // spelt as they are there.
  a.AddBool("Playing");
  a.AddBool("On rope");
  a.AddFloat("Centrifugal");
  a.AddBool("Electrocuted");
  a.AddFloat("Roll");
  AnimLayer& layer = a.AddLayer("Body");
  auto state = [&](const char* name, PuppetRig::Pose pose) {
    // The pose is captured by value, because the lambda's argument is gone by the time the state
    // is entered.
    a.AddState(layer, name, 0, false).OnEnter([&rig, pose] { rig.SetPose(pose); });
  };
  state("Idle", PuppetRig::Pose::Idle);
  state("Hanging", PuppetRig::Pose::Hanging);
  state("Flying", PuppetRig::Pose::Flying);
  state("Spinning", PuppetRig::Pose::Spinning);
  state("Zapped", PuppetRig::Pose::Zapped);
  // On the rope the figure leans out as hard as the swing pulls; a fast roll tucks it tighter.
  layer.State("Hanging").Blend(Puppet::kCentrifugal, [&rig](float pull) { rig.SetLean(pull); });
  // Roll is signed by direction. A roll of -2 tucks the figure just as far as a roll of 2.
  layer.State("Spinning").Blend(Puppet::kRoll, [&rig](float roll) { rig.SetTuck(std::fabs(roll)); });
  a.AddAnyStateTransition(layer, "Zapped").When(Puppet::kElectrocuted);
  a.AddTransition(layer, "Zapped", "Idle").WhenNot(Puppet::kElectrocuted);
  // Zapped is not in this list: once the shock ends it goes to Idle, and from there to Hanging or
  // Flying.
  for (const char* s : {"Idle", "Flying", "Spinning"}) a.AddTransition(layer, s, "Hanging").When(Puppet::kOnRope);
  a.AddTransition(layer, "Idle", "Flying").When(Puppet::kPlaying).WhenNot(Puppet::kOnRope);
  a.AddTransition(layer, "Hanging", "Flying").WhenNot(Puppet::kOnRope).When(Puppet::kPlaying);
  // Spinning starts beyond 0.5 but ends only within 0.35, so a roll hovering around one value does
  // not flip the pose. At 0.4 a flying figure keeps flying and a spinning one keeps spinning.
  a.AddTransition(layer, "Flying", "Spinning").WhenGreater(Puppet::kRoll, 0.5f);
  a.AddTransition(layer, "Flying", "Spinning").WhenLess(Puppet::kRoll, -0.5f);
  // Both conditions sit on one transition and must hold together: -0.2 ends the spin, while -0.6
  // is below 0.35 but fails the second test.
  a.AddTransition(layer, "Spinning", "Flying").WhenLess(Puppet::kRoll, 0.35f).WhenGreater(Puppet::kRoll, -0.35f);
  for (const char* s : {"Hanging", "Flying", "Spinning"}) a.AddTransition(layer, s, "Idle").WhenNot(Puppet::kPlaying);
  return a;
}

}  // namespace

// Every costume piece on its bone (torso first, then the rig's limbs), each
// with its zapped look.
static void AttachCostumePieces(Scene& scene, const CharacterLook& dress, PlayerAttachments& attachments,
                                const std::vector<Transform*>& bones) {
  // A look without a catalogue gives a bare figure, and the entries of attachments.pieces are left
  // as they were.
  if (!dress.pieces) return;
  for (int i = 0; i < kAttachmentTypeCount; ++i) {
    const CostumePiece& piece = dress.pieces->pieces[static_cast<size_t>(i)];
    size_t boneIndex = 0;
    // The index found in kBones is used directly in `bones`, so both must list the parts in the
    // same order: torso, head, left arm, right arm, left leg, right leg. A piece whose bone
    // matches no name goes on the torso, index 0.
    for (size_t b = 0; b < CostumePieces::kBones.size(); ++b)
      if (CostumePieces::kBones[b] == piece.bone) boneIndex = b;
    SceneObject& o = scene.CreateObject(std::string(kAttachmentTypeNames[static_cast<size_t>(i)]), bones[boneIndex]);
    o.transform().SetLocalPositionAndRotation(piece.model.position, piece.model.localRotation());
    o.transform().SetLocalScale(piece.model.scale);
    piece.model.Dress(o, dress.zapped);
    attachments.pieces[static_cast<size_t>(i)] = &o;
  }
}

namespace {
// A part of the figure: a mesh under `under`.
SceneObject& AddPart(Scene& scene, const char* name, Transform* under, Vector3 pos, std::shared_ptr<Mesh> mesh,
                     std::shared_ptr<Material> mat) {
  SceneObject& o = scene.CreateObject(name, under);
  o.transform().SetLocalPosition(pos);
  o.AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  return o;
}

struct DetailMaterials {
  std::shared_ptr<Material> skin, shoe, feature;
};

// The head's face, an arm's hand or a leg's shoe.
void AddLimbDetails(Scene& scene, SceneObject& o, bool head, bool arm, float height, float radius,
                    const DetailMaterials& m, CharacterModel& c) {
  if (head) {
    // The face looks out of the figure's front (-z).
    const float hr = radius, f = -hr * 0.92f;
    // Everything is scaled from the head's radius. With a radius of 0.5 the face plane f is at z
    // -0.46, the eyes sit 0.165 to each side and 0.06 up, and the nose reaches a little further
    // out, to about -0.478.
    AddPart(scene, "EyeL", &o.transform(), {-hr * 0.33f, hr * 0.12f, f}, MeshBuilder::Sphere(hr * 0.13f, 8), m.feature);
    AddPart(scene, "EyeR", &o.transform(), {hr * 0.33f, hr * 0.12f, f}, MeshBuilder::Sphere(hr * 0.13f, 8), m.feature);
    AddPart(scene, "Mouth", &o.transform(), {0, -hr * 0.36f, f * 0.97f},
            MeshBuilder::Box({hr * 0.4f, hr * 0.08f, hr * 0.1f}), m.feature);
    AddPart(scene, "Nose", &o.transform(), {0, -hr * 0.08f, f * 1.04f}, MeshBuilder::Sphere(hr * 0.1f, 8), m.skin);
  } else if (arm) {
    SceneObject& hand =
        AddPart(scene, "Hand", &o.transform(), {0, -height * 0.5f, 0}, MeshBuilder::Sphere(radius * 1.3f, 8), m.skin);
    // The hand joins the head in the skin group, so whatever recolours that group changes the
    // hands too.
    c.skin.push_back(hand.GetComponent<MeshRenderer>());
  } else {
    // The shoe's centre is moved towards -z, the way the face looks, so the toe sticks out further
    // than the heel: 2.3 radii in front of the leg's axis against 1.1 behind it.
    AddPart(scene, "Shoe", &o.transform(), {0, -height * 0.5f, -radius * 0.6f},
            MeshBuilder::Box({radius * 2.2f, radius * 1.2f, radius * 3.4f}), m.shoe);
  }
}

// A capsule of the ragdoll that the figure becomes when it dies.
RagdollLimb& AddRagdollCapsule(SceneObject& o, float radius, float height, float mass) {
  auto& limb = o.AddComponent<RagdollLimb>();
  limb.shape = RagdollLimb::Shape::Capsule;
  limb.radius = radius;
  limb.height = height;
  limb.SetMass(mass);
  return limb;
}
}  // namespace

// The caller gets plain pointers to objects the scene owns. A null parent puts the model at the
// top of the scene, as the ghost and the watched figure do.
CharacterModel BuildCharacter(Scene& scene, Transform* parent, const CharacterLook& dress) {
  const DataNode& look = dress.look;
  CharacterModel c;
  SceneObject& modelObj = scene.CreateObject("Model", parent);
  c.model = &modelObj.transform();
  SceneObject& figure = scene.CreateObject("Figure", c.model);
  c.figure = &figure.transform();
  c.figure->SetLocalPosition(look["modelOffset"].asVector3());
  // The yaw goes on the figure and not on the model above it, so the puppet can place and turn the
  // model without losing the three-quarter view.
  c.figure->SetLocalEulerAngles({0, look.FloatIn("figureYaw", -90, 90), 0});

  // Each material is made once and shared by the parts that use it; the head, nose and hands all
  // hold this one.
  auto skinMat = Material::Create("Skin", look["skinColour"].asColor());
  auto suitMat = Material::Create("Suit", look["suitColour"].asColor());
  auto accentMat = Material::Create("Trousers", look["accentColour"].asColor());
  auto shoeMat = Material::Create("Shoes", look["shoeColour"].asColor());
  auto featureMat = Material::Create("Features", look["featureColour"].asColor());

  auto part = [&](const char* name, Transform* under, Vector3 pos, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> mat) -> SceneObject& {
    return AddPart(scene, name, under, pos, std::move(mesh), std::move(mat));
  };
  const float torsoH = look.FloatIn("torsoHeight", 0.1f, 5), torsoR = look.FloatIn("torsoRadius", 0.05f, 2);
  const DataNode segments = look["meshSegments"];
  const int torsoSegments = segments.IntIn("torso", 3, 64), headSegments = segments.IntIn("head", 3, 64),
            limbSegments = segments.IntIn("limb", 3, 64);
  const float torsoMass = look.FloatIn("torsoMass", 0.01f, 100), limbMass = look.FloatIn("limbMass", 0.01f, 100);
  const DataNode hinges = look["hingeLimits"];
  const float headTurn = hinges.FloatIn("head", 0, 180), armTurn = hinges.FloatIn("arm", 0, 180),
              legTurn = hinges.FloatIn("leg", 0, 180);
  SceneObject& torso = part("Torso", c.figure, {0, 0, 0}, MeshBuilder::Capsule(torsoH, torsoR, torsoSegments), suitMat);
  c.torso = torso.GetComponent<MeshRenderer>();
  RagdollLimb* torsoLimb = nullptr;
  if (dress.ragdoll) {
    torsoLimb = &AddRagdollCapsule(torso, torsoR, torsoH, torsoMass);
    c.limbs.push_back(torsoLimb);
  }

  struct LimbShape {
    const char* name;
    PuppetRig::Joint joint;
    Vector3 pos;
    float height, radius;
    Vector3 hinge;
    float turn;
  };
  const float hr = look.FloatIn("headRadius", 0.05f, 2);
  const float limbR = look.FloatIn("limbRadius", 0.01f, 1), armH = look.FloatIn("armLength", 0.1f, 3),
              legH = look.FloatIn("legLength", 0.1f, 3);
  // Legs share the arms' radius times a scale: 0.1 with a scale of 1.5 gives 0.15.
  const float legR = limbR * look.FloatIn("legRadiusScale", 0.1f, 10);
  // Positions are relative to the figure, hinges to the limb's own centre. With a torso and a leg
  // both 1 high, the leg's centre is at -0.9 and its hinge 0.45 above that, at -0.45, just inside
  // the torso's lower end at -0.5.
  const LimbShape limbShapes[] = {
      {"Head", PuppetRig::Head, {0, torsoH * 0.5f + hr * 0.9f, 0}, hr * 2, hr, {0, -hr * 0.9f, 0}, headTurn},
      {"ArmL", PuppetRig::ArmL, {-torsoR - limbR, torsoH * 0.15f, 0.05f}, armH, limbR, {0, armH * 0.45f, 0}, armTurn},
      {"ArmR", PuppetRig::ArmR, {torsoR + limbR, torsoH * 0.15f, -0.05f}, armH, limbR, {0, armH * 0.45f, 0}, armTurn},
      {"LegL",
       PuppetRig::LegL,
       {-torsoR * 0.45f, -torsoH * 0.5f - legH * 0.4f, 0.05f},
       legH,
       legR,
       {0, legH * 0.45f, 0},
       legTurn},
      {"LegR",
       PuppetRig::LegR,
       {torsoR * 0.45f, -torsoH * 0.5f - legH * 0.4f, -0.05f},
       legH,
       legR,
       {0, legH * 0.45f, 0},
       legTurn},
  };
  auto& rig = modelObj.AddComponent<PuppetRig>();
  c.rig = &rig;
  // The torso goes in first and the limbs follow in the order of limbShapes, which is the order
  // AttachCostumePieces counts on.
  std::vector<Transform*> bones{&torso.transform()};
  for (const LimbShape& s : limbShapes) {
    const bool head = s.joint == PuppetRig::Head;
    const bool arm = s.joint == PuppetRig::ArmL || s.joint == PuppetRig::ArmR;
    auto mesh =
        head ? MeshBuilder::Sphere(s.radius, headSegments) : MeshBuilder::Capsule(s.height, s.radius, limbSegments);
    SceneObject& o = part(s.name, c.figure, s.pos, mesh, head ? skinMat : arm ? suitMat : accentMat);
    Renderer* r = o.GetComponent<MeshRenderer>();
    (head ? c.skin : arm ? c.suit : c.accent).push_back(r);
    bones.push_back(&o.transform());
    AddLimbDetails(scene, o, head, arm, s.height, s.radius, {skinMat, shoeMat, featureMat}, c);
    PuppetRig::Bone& bone = rig.bones[static_cast<size_t>(s.joint)];
    bone.bone = &o.transform();
    bone.hinge = s.hinge;
    if (dress.ragdoll) {
      auto& limb = AddRagdollCapsule(o, s.radius, s.height, limbMass);
      // Each limb hangs from the torso, whose own limb was made above under the same ragdoll flag,
      // so the pointer is set here.
      limb.parentLimb = torsoLimb;
      limb.hinge = s.hinge;
      limb.lowerAngle = -s.turn;
      limb.upperAngle = s.turn;
      c.limbs.push_back(&limb);
      bone.limb = &limb;
    }
  }
  // Binding waits until all five bones have their transform and hinge, and their ragdoll limb if
  // there is one.
  rig.Bind();

  c.attachments = &modelObj.AddComponent<PlayerAttachments>();
  AttachCostumePieces(scene, dress, *c.attachments, bones);

  // The pack anchor on the back (+z), turned so that its -z points away from it.
  SceneObject& anchor = scene.CreateObject("BackpackParent", &torso.transform());
  anchor.transform().SetLocalPositionAndRotation({0, torsoH * 0.12f, torsoR * 0.75f}, Quaternion::Euler(0, 180, 0));
  c.backpackParent = &anchor.AddComponent<BackpackParent>();
  c.visualHookPoint = &scene.CreateObject("VisualHookPoint", &anchor.transform()).transform();

  AnimationSystem::Ensure(scene);
  c.animator = &BuildAnimator(modelObj, rig);
  return c;
}

}  // namespace qm
