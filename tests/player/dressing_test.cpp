// Dressing the player from the settings store over the shipped catalogue and
// costume pieces: the pieces switched on, the materials, the pack, its hooks
// and the rope; the instance caches; the zapped look over a dressed body.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "SharedStateSupport.h"
#include "app/scenes/CharacterModel.h"
#include "game/catalogue/CostumePieces.h"
#include "game/catalogue/ShopInventory.h"
#include "game/player/FixedUpdateInputFlags.h"
#include "game/player/PlayerAttachments.h"
#include "game/player/PlayerController2D.h"
#include "game/player/Puppet.h"
#include "game/player/Rope.h"
#include "game/player/RopeRig.h"
#include "game/progress/SavedSettings.h"
#include "platform/core/DataFile.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/RagdollWorld.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/StartupProblems.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/Services.h"

namespace qm {
namespace {

// Builds a scene with one dressed player, wired by hand to a settings component, the loaded
// catalogue and a rope, and checks what dressing changes. The tests share one path: store a
// costume or backpack id in the settings, call ApplyCostumeAndBackpack, then compare pieces,
// transforms, materials and caches with the catalogue entry. The call is needed because the tests
// read the result straight after it, with no frame in between. The zap and replica tests also step
// frames, since their effects come from the scene's update.
struct DressingFixture : ::testing::Test {
  test::TempFolder folder{"qm-dressing"};
  ShopInventory inv = ShopInventory::Load();
  CostumePieces pieces = CostumePieces::Load();
  DataDocument game = DataDocument::Load("game.json");
  Services services;
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  SavedSettings* settings = nullptr;
  PlayerController2D* player = nullptr;
  CharacterModel c;
  Rope* rope = nullptr;

  void SetUp() override {
    // The catalogue, the pieces and game.json are loaded by the member initialisers, so that has
    // already happened when the data path moves to the temporary folder.
    Application::SetDataPath(folder.path());
    // This state is static and outlives a test, so it is cleared on the way in as well as in
    // TearDown.
    StartupProblems::Clear();
    EngineLog::SetConsoleEnabled(false);
    scene->AddSystem<PhysicsWorld2D>();
    scene->AddSystem<RagdollWorld>();
    settings = &scene->CreateObject("Settings").AddComponent<SavedSettings>();
    settings->services = &services;
    // The settings point at the fixture's own inventory, which lets the tests compare the
    // materials on the renderers with those in inv by pointer.
    settings->shopInventory = &inv;
    SceneObject& p = scene->CreateObject("Player");
    c = BuildCharacter(*scene, &p.transform(), {game.root()["player"]["look"], &pieces, inv.zappedMaterial, true});
    auto& puppet = p.AddComponent<Puppet>();
    puppet.model = c.model;
    puppet.attachments = c.attachments;
    puppet.limbs = c.animator;
    player = &p.AddComponent<PlayerController2D>();
    player->body = &p.AddComponent<Body2D>();
    player->inputFlags = &scene->CreateObject("Input").AddComponent<FixedUpdateInputFlags>();
    player->puppet = &puppet;
    player->settings = settings;
    player->attachments = c.attachments;
    player->playerRenderer = c.torso;
    player->suitRenderers = c.suit;
    player->accentRenderers = c.accent;
    player->skinRenderers = c.skin;
    player->backpackParent = c.backpackParent;
    player->visualHookPoint = c.visualHookPoint;
    player->ragdollBodies = c.limbs;
    // A material of its own for the body, distinct from inv.zappedMaterial that the pieces were
    // built with; the zap test tells the two apart.
    player->zappedMaterial = Material::Create("Body zapped");
    // Only a parent: the hook instance of the current backpack is hung under it.
    player->grapplingHookOnRope = &scene->CreateObject("GrapplingHookOnRope");
    rope = &BuildRope(*scene);
    player->rope = rope;
    // One frame runs before the test body, so what the components do on their first step is over
    // before a test changes the settings.
    scene->Frame(scene->time().fixedDeltaTime());
  }
  void TearDown() override {
    // The scene goes first because its settings component holds a raw pointer to services; only
    // then is the store closed. The folder is a member, so it is still there at that point.
    scene.reset();
    services.ClosePrefs();
    StartupProblems::Clear();
    EngineLog::SetConsoleEnabled(true);
    Application::SetDataPath("");
  }
  // The enumerator's value is the index into pieces. The result is a set, so it compares without
  // regard to the order a costume lists its pieces in.
  std::set<AttachmentType> ActivePieces() const {
    std::set<AttachmentType> on;
    for (int i = 0; i < kAttachmentTypeCount; ++i)
      if (c.attachments->pieces[static_cast<size_t>(i)]->activeSelf()) on.insert(static_cast<AttachmentType>(i));
    return on;
  }
};

TEST_F(DressingFixture, EveryCostumeWearsExactlyItsPiecesAndMaterials) {
  // The same player wears the costumes one after another with no reset, so a piece left on from
  // the previous costume shows up as an extra in the set.
  for (const Costume& costume : inv.costumes) {
    SCOPED_TRACE(costume.Uid);
    settings->SetCurrentCostume(costume.Uid);
    player->ApplyCostumeAndBackpack();
    EXPECT_EQ(ActivePieces(), std::set<AttachmentType>(costume.attachments.begin(), costume.attachments.end()));
    // The set above hides a repeated kind, the list does not; its length must also match before
    // the loop indexes both lists together.
    ASSERT_EQ(player->costumeAttachments().size(), costume.attachments.size());
    for (size_t i = 0; i < costume.attachments.size(); ++i)
      EXPECT_EQ(player->costumeAttachments()[i],
                c.attachments->piece(costume.attachments[i])->GetComponent<Attachment>());
    EXPECT_EQ(c.torso->sharedMaterialPtr(), costume.CostumeMaterial);
    for (Renderer* r : c.suit) EXPECT_EQ(r->sharedMaterialPtr(), costume.CostumeMaterial);
    for (Renderer* r : c.accent) EXPECT_EQ(r->sharedMaterialPtr(), costume.AccentMaterial);
  }
}

TEST_F(DressingFixture, EveryBackpackDressesThePackTheHooksAndTheRope) {
  for (const Backpack& b : inv.backpacks) {
    SCOPED_TRACE(b.Uid);
    settings->SetCurrentBackpack(b.Uid);
    player->ApplyCostumeAndBackpack();
    SceneObject* pack = c.backpackParent->backpack;
    ASSERT_NE(pack, nullptr);
    // The pack being worn must be the cached instance itself, not a second one built beside it.
    EXPECT_EQ(pack, player->backpackCache().at(b.Uid));
    EXPECT_EQ(pack->transform().parent(), &c.backpackParent->transform());
    EXPECT_TRUE(pack->activeSelf());
    EXPECT_EQ(pack->transform().localPosition(), b.packModel.position);
    EXPECT_EQ(pack->GetComponent<MeshRenderer>()->sharedMaterials(), b.packModel.materials);
    SceneObject* hook = c.backpackParent->hook;
    ASSERT_EQ(hook, player->hookCache().at(b.Uid));
    EXPECT_EQ(hook, player->grapplingHookOnPack);
    EXPECT_EQ(hook->transform().localPosition(), b.visualHookPointLocalPos);
    // The visual hook point takes the same local offset as the hook on the pack, so the two must
    // move together when the backpack changes.
    EXPECT_EQ(c.visualHookPoint->localPosition(), b.visualHookPointLocalPos);
    SceneObject* ropeHook = player->hookOnRopeCache().at(b.Uid);
    EXPECT_EQ(ropeHook->transform().parent(), &player->grapplingHookOnRope->transform());
    // The hook hangs its own size below the parent, while the rope counts the handle too: with a
    // hook of 0.3 and a handle of 0.1, the offset is -0.3 and the rope's hookSize 0.4.
    EXPECT_EQ(ropeHook->transform().localPosition(), (Vector3{0, -b.hookSize, 0}));
    EXPECT_FLOAT_EQ(rope->hookSize, b.hookSize + b.hookHandleSize);
    EXPECT_EQ(rope->meshRenderer->material().color, b.ropeColor);
    EXPECT_EQ(player->backpackAttachment(), pack->GetComponent<Attachment>());
    // Exactly one pack and hook under the anchor (beside the visual hook point), one hook on the rope.
    EXPECT_EQ(c.backpackParent->transform().childCount(), 3u);
    // From the second backpack on, these counts hold only if the earlier instances were moved out
    // from under the parents; switching them off would not be enough.
    EXPECT_EQ(player->grapplingHookOnRope->transform().childCount(), 1u);
  }
}

TEST_F(DressingFixture, CachedItemsAreReusedAndTheOthersParked) {
  const Backpack& a = inv.backpacks[0];
  const Backpack& b = inv.backpacks[1];
  settings->SetCurrentBackpack(a.Uid);
  player->ApplyCostumeAndBackpack();
  SceneObject* packA = c.backpackParent->backpack;
  // Counted once A is on, so the instances built for A are already included.
  const size_t objects = scene->objectCount();
  player->ApplyCostumeAndBackpack();
  EXPECT_EQ(scene->objectCount(), objects) << "the same backpack again builds nothing";
  EXPECT_EQ(c.backpackParent->backpack, packA);

  settings->SetCurrentBackpack(b.Uid);
  player->ApplyCostumeAndBackpack();
  EXPECT_FALSE(packA->activeSelf());
  EXPECT_EQ(packA->transform().parent(), nullptr) << "parked at the scene root";
  SceneObject* packB = c.backpackParent->backpack;
  SceneObject* ropeHookB = player->hookOnRopeCache().at(b.Uid);
  // Includes A's parked instances, so an equal count later means that going back to A added
  // nothing.
  const size_t withB = scene->objectCount();

  settings->SetCurrentBackpack(a.Uid);
  player->ApplyCostumeAndBackpack();
  EXPECT_EQ(scene->objectCount(), withB) << "back to A: its three instances again";
  EXPECT_EQ(c.backpackParent->backpack, packA);
  EXPECT_FALSE(packB->activeSelf());
  EXPECT_FALSE(ropeHookB->activeSelf());
  EXPECT_EQ(ropeHookB->transform().parent(), nullptr);
  // The count includes whatever the first frame in SetUp cached, so that frame must not have added
  // a third backpack.
  EXPECT_EQ(player->backpackCache().size(), 2u);
}

// A known backpack goes on first so there is something to keep. Only the outcome is checked,
// whichever step turns the unknown id away.
TEST_F(DressingFixture, AnUnknownBackpackLeavesTheLastOneOn) {
  const Backpack& a = inv.backpacks[2];
  settings->SetCurrentBackpack(a.Uid);
  player->ApplyCostumeAndBackpack();
  SceneObject* pack = c.backpackParent->backpack;
  settings->SetCurrentBackpack("backpack.nonesuch");
  player->ApplyCostumeAndBackpack();
  EXPECT_EQ(c.backpackParent->backpack, pack);
  EXPECT_TRUE(pack->activeSelf());
  EXPECT_EQ(rope->meshRenderer->material().color, a.ropeColor);
}

// The zap over a dressed body: every slot of every dressed piece flashes the
// zapped look, and afterwards each slot has what it had before.
TEST_F(DressingFixture, TheZapFlashesEveryDressedSlotAndPutsThemBack) {
  const Costume* costume = nullptr;
  // There is no break, so the last costume with two or more pieces is taken. The pointer stays
  // valid because inv.costumes is not changed.
  for (const Costume& x : inv.costumes)
    if (x.attachments.size() >= 2) costume = &x;
  ASSERT_NE(costume, nullptr);
  settings->SetCurrentCostume(costume->Uid);
  settings->SetCurrentBackpack(inv.backpacks[3].Uid);
  player->ApplyCostumeAndBackpack();
  std::vector<Renderer*> dressed{c.backpackParent->backpack->GetComponent<MeshRenderer>(),
                                 c.backpackParent->hook->GetComponent<MeshRenderer>()};
  for (Attachment* a : player->costumeAttachments()) dressed.push_back(a->gameObject().GetComponent<MeshRenderer>());
  // The copies share ownership of the materials, so the later comparison is by identity and an
  // equal-looking clone would fail it.
  std::vector<std::vector<std::shared_ptr<Material>>> before;
  for (Renderer* r : dressed) before.push_back(r->sharedMaterials());
  // On a pack with a single material, a zap that changed only the first slot would go unnoticed.
  ASSERT_GT(before[0].size(), 2u) << "a pack of several materials";

  ASSERT_TRUE(player->KillPlayer(PlayerController2D::DeathReason::Electrocuted));
  bool sawZapped = false;
  // The frame on which the flash shows is not pinned down, so up to eight are tried. The torso and
  // all the listed slots must be zapped on the same frame for it to count.
  for (int i = 0; i < 8 && !sawZapped; ++i) {
    scene->Frame(scene->time().fixedDeltaTime());
    bool all = c.torso->sharedMaterialPtr() == player->zappedMaterial;
    for (Renderer* r : dressed)
      for (const auto& m : r->sharedMaterials()) all = all && m == inv.zappedMaterial;
    sawZapped = sawZapped || all;
  }
  EXPECT_TRUE(sawZapped);
  // At the 0.02 s step this is 1.6 s, which has to outlast the flashing.
  for (int i = 0; i < 80; ++i) scene->Frame(scene->time().fixedDeltaTime());
  // Still dead here, so the materials came back by themselves and not through a revival.
  EXPECT_TRUE(player->IsDead());
  for (size_t i = 0; i < dressed.size(); ++i) EXPECT_EQ(dressed[i]->sharedMaterials(), before[i]) << i;
  EXPECT_EQ(c.torso->sharedMaterialPtr(), costume->CostumeMaterial);
  for (Renderer* r : c.accent) EXPECT_EQ(r->sharedMaterialPtr(), costume->AccentMaterial);
}

TEST_F(DressingFixture, TheReplicaCopiesThePiecePlacementOfItsSource) {
  SceneObject& o = scene->CreateObject("Avatar");
  CharacterModel avatar =
      BuildCharacter(*scene, &o.transform(), {game.root()["player"]["look"], &pieces, inv.zappedMaterial, false});
  // The hand-tuned model moves one piece; the replica takes it at its start.
  c.attachments->piece(AttachmentType::Wizard)->transform().SetLocalPosition({0.1f, 0.9f, 0.2f});
  c.attachments->piece(AttachmentType::Wizard)->transform().SetLocalScale({2, 2, 2});
  // Must be set before the next frame, which is the avatar's first; the source piece has been
  // moved by then, so the new placement is what gets copied.
  avatar.attachments->authoritativeLocalTransformSource = c.attachments;
  scene->Frame(scene->time().fixedDeltaTime());
  Transform& copy = avatar.attachments->piece(AttachmentType::Wizard)->transform();
  EXPECT_EQ(copy.localPosition(), (Vector3{0.1f, 0.9f, 0.2f}));
  EXPECT_EQ(copy.localScale(), (Vector3{2, 2, 2}));
  // An empty request is valid and gives an empty list.
  EXPECT_TRUE(avatar.attachments->EnableAttachments({}).empty());
  const AttachmentType twice[] = {AttachmentType::Afro, AttachmentType::Headset, AttachmentType::Afro,
                                  static_cast<AttachmentType>(99)};
  auto list = avatar.attachments->EnableAttachments(twice);
  // Four requests give three entries: Afro, Headset, Afro. Stopping here on a wrong size keeps
  // list[2] in range.
  ASSERT_EQ(list.size(), 3u) << "a kind twice is listed twice; an unknown one is skipped";
  // Both entries point to one attachment, since a kind has a single piece.
  EXPECT_EQ(list[0], list[2]);
}

}  // namespace
}  // namespace qm
