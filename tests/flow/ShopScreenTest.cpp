// The shop over the shipped catalogue and layout, with the changing room and
// the real local ad network: buying, wearing, video unlocks, the pages, the
// room's modes, the drag on the avatar and the item pictures.

#include <sqlite3.h>

#include <set>

#include "FlowFixture.h"
#include "app/scenes/ChangingRoomParts.h"
#include "app/scenes/CharacterModel.h"
#include "app/scenes/Screens.h"
#include "game/catalogue/CostumePieces.h"
#include "game/flow/ChangingRoom.h"
#include "game/flow/DirectorBooth.h"
#include "game/meta/AssetTile.h"
#include "game/meta/ChangingRoomView.h"
#include "game/meta/ShopUi.h"
#include "game/player/PlayerAttachments.h"
#include "game/services/AdManager.h"
#include "platform/core/DataFile.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/Image.h"
#include "platform/ui/PagedScroll.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace qm {
namespace {

// Drives the shop, the changing room and the rewarded ads together in one scene made from the
// shipped data, then checks what ends up in the settings, on the tiles and on the avatar. Build
// has to come first in a test: it creates the parts, links them and walks into the shop, and until
// then the pointers here are null. A test then calls the handlers a tap would reach, lets scene
// time pass with Frames or Seconds, and reads the state back. The parts share one settings object
// and one inventory, so a purchase made through the shop can be followed to its tile, the stored
// preferences and the avatar's material.
class ShopScreenTest : public FlowFixture {
 protected:
  // Handed by address to the character, the room and the icons, so it is a member that outlives
  // Build rather than a local in it.
  CostumePieces pieces = CostumePieces::Load();
  DataDocument gameData = DataDocument::Load("game.json");
  DataDocument roomData = DataDocument::Load("room.json");
  LocalAdNetwork network;
  AdManager* ads = nullptr;
  ShopUi* shop = nullptr;
  ChangingRoom* room = nullptr;
  ShopIcons* icons = nullptr;
  ScreenParts parts;
  RoomParts roomParts;
  int redressed = 0;

  // Both stored values go in before the settings component exists, so it comes up with consent
  // given and this balance. The inventory is loaded afresh as well, which matters to a test that
  // calls Build more than once.
  void Build(int diamonds) {
    inv = ShopInventory::Load();
    Stored(SavedSettings::Keys::GDPRAccept, 1);
    Stored(SavedSettings::Keys::CoinBalance, diamonds);
    LocalAdNetwork::Config c;
    // Every request is to be filled, so the ad tests depend only on how much time they let pass.
    c.fill = LocalAdNetwork::Fill::Always;
    network.Configure(c);
    scene = std::make_unique<Scene>();
    // Components receive their references after AddComponent has returned, so the whole wiring
    // stays between BeginLoad and EndLoad. Link a newly added part before EndLoad too.
    scene->BeginLoad();
    settings = &scene->CreateObject("SavedSettings").AddComponent<SavedSettings>();
    settings->services = services.get();
    settings->shopInventory = &inv;
    game = &scene->CreateObject("GameController").AddComponent<GameController>();
    game->settings = settings;
    ads = &scene->CreateObject("Ads").AddComponent<AdManager>();
    ads->settings = settings;
    ads->network = &network;
    ScreenLinks links;
    links.game = game;
    links.settings = settings;
    links.adManager = ads;
    parts = BuildScreens(*scene, links);
    shop = parts.shop;
    // The same look goes to the character, the room and the icons, so the avatar and the item
    // pictures start from one description.
    const DataNode look = gameData.root()["player"]["look"];
    CharacterModel player = BuildCharacter(*scene, nullptr, {look, &pieces, inv.zappedMaterial, false});
    RoomLinks rl;
    rl.inventory = &inv;
    rl.pieces = &pieces;
    rl.playerAttachments = player.attachments;
    rl.shopWindow = parts.shopRoom;
    rl.rewardWindow = parts.rewardRoom;
    rl.bundleWindow = parts.bundleRoom;
    rl.shop = shop;
    rl.booth = parts.directorBooth;
    rl.game = game;
    roomParts = BuildChangingRoom(*scene, roomData.root(), look, rl);
    room = roomParts.room;
    icons = &scene->CreateObject("ShopIcons").AddComponent<ShopIcons>();
    icons->look = look;
    icons->inventory = &inv;
    icons->pieces = &pieces;
    shop->icons = icons;
    // Frames here advance the logic without drawing. The test that needs drawn pictures calls
    // RenderFrame itself.
    RenderSystem::Ensure(*scene).drawEveryFrame = false;
    scene->EndLoad();
    gsm = parts.gameState;
    Frames(2);
    // Into the shop, as its button does.
    gsm->OnShopButtonPressed();
    EXPECT_TRUE(SettleLatch());
    ASSERT_TRUE(shop->isActiveAndEnabled());
  }
  // The true asks for inactive objects as well, so tiles are found on a page or tab that is not
  // showing. The list keeps the order of the content's children, which the page arithmetic in the
  // random unlock test relies on.
  std::vector<AssetTile*> Tiles(bool outfits) {
    std::vector<AssetTile*> t;
    (outfits ? shop->costumeTileContent : shop->backpackTileContent)->GetComponentsInChildren<AssetTile>(t, true);
    return t;
  }
  // Looks through the outfits first and then the backpacks. It gives null for an unknown uid, so
  // callers pass uids taken from the catalogue.
  AssetTile* TileOf(const std::string& uid) {
    for (bool outfits : {true, false})
      for (AssetTile* t : Tiles(outfits))
        if (t->guid == uid) return t;
    return nullptr;
  }
  // Counts costumes only, not backpacks. A new save may already own some, so compare two counts
  // rather than expect a fixed total.
  int Owned() const {
    int n = 0;
    for (const Costume& c : inv.costumes) n += settings->IsUnlockedAsset(c.Uid) ? 1 : 0;
    return n;
  }
  // Asks the preference store itself, so a choice that had only reached the settings component
  // would not pass.
  std::string SavedCostume() {
    services->prefs().Save();
    return services->prefs().GetString(SavedSettings::Keys::CurrentCostume, "");
  }
};

// The price is 500: a balance of 500 ends at 0 with one outfit more, while 499 stays 499 and buys
// nothing.
TEST_F(ShopScreenTest, TheRandomUnlockPaysItsPriceOnceOrShakes) {
  struct Case {
    int diamonds;
    bool allOwned;
    int taps;
    int unlocked;
    int left;
  } cases[] = {
      {500, false, 1, 1, 0},         // the exact price
      {499, false, 1, 0, 499},       // one short
      {100000, true, 1, 0, 100000},  // nothing left to draw
      {500, false, 2, 1, 0},         // two quick taps: the second finds too few diamonds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diamonds);
    // Each case on a save of its own.
    TearDown();
    // SQLite can keep commits in the -wal file and its index in -shm, so all three go. A log left
    // behind could carry one case's data into the next. Removing a file that does not exist is no
    // error.
    for (const char* f : {"/prefs.sqlite3", "/prefs.sqlite3-wal", "/prefs.sqlite3-shm"})
      std::filesystem::remove(dir + f);
    // The framework calls SetUp before the test body and TearDown after it. Each round's TearDown
    // and SetUp therefore stay paired with those outer calls, and the last case is torn down by
    // the framework.
    SetUp();
    Build(c.diamonds);
    // Only the outfits with a diamond price are unlocked. The video outfits stay locked, and the
    // draw must still find nothing, because it may not hand out one of those.
    if (c.allOwned)
      for (const Costume& x : inv.costumes)
        if (x.UnlockMode == Costume::UnlockOptions::FixedDiamondCost) settings->UnlockAsset(x.Uid);
    shop->OnOpening();
    const int before = Owned();
    const std::string worn = settings->CurrentCostume();
    // No frame passes between the taps, so the second one meets the balance the first has just
    // left: 500 - 500 = 0, too few for another.
    for (int i = 0; i < c.taps; ++i) shop->OnUnlockRandomCostumeClicked();
    EXPECT_EQ(Owned() - before, c.unlocked);
    EXPECT_EQ(settings->CoinBalance(), c.left);
    if (c.unlocked) {
      const Costume* now = settings->CostumeById(settings->CurrentCostume());
      ASSERT_NE(now, nullptr);
      EXPECT_NE(now->Uid, worn) << "the new outfit is worn";
      EXPECT_EQ(now->UnlockMode, Costume::UnlockOptions::FixedDiamondCost);
      EXPECT_EQ(SavedCostume(), now->Uid) << "and saved";
      EXPECT_EQ(TileOf(now->Uid)->look(), AssetTile::Look::Worn);
      // The outfits tab turned to the page of its tile.
      const std::vector<AssetTile*> tiles = Tiles(true);
      // The tile's place among its siblings gives its page at eight tiles to a page: index 7 is on
      // page 0, index 8 on page 1.
      const int index = static_cast<int>(std::find(tiles.begin(), tiles.end(), TileOf(now->Uid)) - tiles.begin());
      EXPECT_EQ(shop->pages(ShopUi::Tab::Outfits)->currentPage(), index / 8);
    }
    // More taps than unlocks means that at least one was refused. With two taps and one unlock, 2
    // > 1, so the shake is expected although the first tap bought something.
    if (c.taps > c.unlocked || !c.unlocked) {
      EXPECT_TRUE(shop->unlockCostumeButtonAnimator->IsTriggerSet(ShopUi::kShake)) << "the refusal shakes the button";
    }
  }
}

// The first three costumes stand for the three looks: 0 is worn on a new save, 1 is unlocked by
// hand and 2 is left locked. Wearing 1 must also turn 0 from worn to owned, so the tile that lost
// its place is checked too.
TEST_F(ShopScreenTest, TilesShowLockedOwnedAndWornAndAnOwnedTapWearsAndSaves) {
  Build(0);
  // Take references into the inventory only after Build, which replaces its contents.
  const Costume& second = inv.costumes[1];
  settings->UnlockAsset(second.Uid);
  shop->OnOpening();
  EXPECT_EQ(TileOf(inv.costumes[0].Uid)->look(), AssetTile::Look::Worn);
  EXPECT_EQ(TileOf(second.Uid)->look(), AssetTile::Look::Owned);
  EXPECT_EQ(TileOf(inv.costumes[2].Uid)->look(), AssetTile::Look::Locked);
  {
    // A locked item shows its own picture in silhouette behind the padlock, not the generic figure.
    const AssetTile* locked = TileOf(inv.costumes[2].Uid);
    EXPECT_TRUE(locked->assetImage->gameObject().activeSelf());
    EXPECT_NE(locked->assetImage->texture, nullptr);
    EXPECT_NE(locked->assetImage->texture, TileOf(inv.costumes[3].Uid)->assetImage->texture) << "each its own";
    EXPECT_EQ(locked->assetImage->color, locked->silhouetteColor);
    EXPECT_TRUE(locked->lockedImage->gameObject().activeSelf()) << "the padlock";
    // The object stays active for the padlock's sake while its own image is switched off.
    // Deactivating the object instead would fail the check just above.
    EXPECT_FALSE(locked->lockedImage->enabled()) << "the generic figure is not drawn";
    EXPECT_EQ(TileOf(second.Uid)->assetImage->color, Color::white());
  }
  EXPECT_NE(TileOf(second.Uid)->assetImage->texture, nullptr) << "an owned item shows its picture";

  TileOf(second.Uid)->OnClickCostume();
  EXPECT_EQ(settings->CurrentCostume(), second.Uid);
  EXPECT_EQ(SavedCostume(), second.Uid);
  EXPECT_EQ(TileOf(second.Uid)->look(), AssetTile::Look::Worn);
  EXPECT_EQ(TileOf(inv.costumes[0].Uid)->look(), AssetTile::Look::Owned);
  // The avatar wears it too.
  EXPECT_EQ(roomParts.avatar.torso->sharedMaterialPtr(), second.CostumeMaterial);
  // Comparing whole sets catches a missing attachment as well as one left on from the previous
  // outfit. The order in which the costume lists them does not matter.
  std::set<AttachmentType> on;
  for (int i = 0; i < kAttachmentTypeCount; ++i)
    if (roomParts.avatar.attachments->pieces[static_cast<size_t>(i)]->activeSelf())
      on.insert(static_cast<AttachmentType>(i));
  EXPECT_EQ(on, std::set<AttachmentType>(second.attachments.begin(), second.attachments.end()));

  // A locked diamond item refuses the tap and shakes.
  AssetTile* locked = TileOf(inv.costumes[2].Uid);
  locked->OnClickCostume();
  EXPECT_EQ(settings->CurrentCostume(), second.Uid);
  EXPECT_TRUE(locked->GetComponent<AnimationController>()->IsTriggerSet(ShopUi::kShake));
}

// Three rounds of load, tap and watch. After views 1 and 2 the tile reads "1/3" and "2/3" and the
// outfit is still locked; the third view both unlocks it and puts it on, with no further tap.
TEST_F(ShopScreenTest, AVideoTileUnlocksAndIsWornAtItsThirdView) {
  Build(0);
  const Costume* video = nullptr;
  // There is no break, so the last video outfit in the catalogue is the one used.
  for (const Costume& c : inv.costumes)
    if (c.UnlockMode == Costume::UnlockOptions::UnlockWithAdViews) video = &c;
  ASSERT_NE(video, nullptr);
  shop->OnOpening();
  AssetTile* tile = TileOf(video->Uid);
  EXPECT_EQ(tile->unlockByAdsCount->text, "0/3");
  for (int view = 1; view <= 3; ++view) {
    Seconds(1.5);  // an ad loaded
    ASSERT_TRUE(ads->IsRewardVideoAvailable());
    tile->OnClickCostume();
    Seconds(0.2);
    ASSERT_TRUE(ads->IsCurrentlyShowingAd()) << view;
    Seconds(6);  // watched to the end, the outcome queued and then processed
    if (view < 3) {
      EXPECT_EQ(tile->unlockByAdsCount->text, Str(view, "/3"));
      EXPECT_FALSE(settings->IsUnlockedAsset(video->Uid));
    }
  }
  EXPECT_TRUE(settings->IsUnlockedAsset(video->Uid));
  EXPECT_EQ(settings->CurrentCostume(), video->Uid);
  EXPECT_FALSE(tile->unlockByAdsSignboard->activeSelf());
  EXPECT_EQ(tile->look(), AssetTile::Look::Worn);
}

// The reward is queued when the ad ends and paid at a later step, so the six seconds cover both:
// 10 + 250 = 260. An empty queue afterwards shows that nothing is left to pay a second time.
TEST_F(ShopScreenTest, Earn250PaysOnceAtTheNextStepAfterTheAd) {
  Build(10);
  shop->OnOpening();
  Seconds(1.5);
  shop->OnWatchAdFor250CostumeButton();
  Seconds(6);
  EXPECT_EQ(settings->CoinBalance(), 260);
  EXPECT_EQ(shop->pendingActions(), 0u);
}

TEST_F(ShopScreenTest, VideoPagesShowTheHintAndTheOthersTheButtons) {
  Build(0);
  shop->OnOpening();
  ASSERT_EQ(shop->costumePages.back(), ShopUi::PageButtonMode::UnlockByWatchingAds);
  ASSERT_EQ(shop->costumePages.front(), ShopUi::PageButtonMode::EarnButtons);
  Transform& area = shop->tab1InstructionArea->transform();
  // Lists the active flags in child order: the two earn buttons first, then the video hint.
  auto shown = [&] {
    std::vector<bool> v;
    for (size_t i = 0; i < area.childCount(); ++i) v.push_back(area.GetChild(i)->gameObject().activeSelf());
    return v;
  };
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));
  // The video page is the last, so its index is the page count less one. The frame that follows
  // gives the shop time to notice the new page.
  shop->pages(ShopUi::Tab::Outfits)->GoToPage(static_cast<int>(shop->costumePages.size()) - 1, false);
  Frames(1);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  // Any other tab name only refreshes the tiles.
  shop->OnSwitchTab("hats");
  EXPECT_EQ(shop->activeTab(), ShopUi::Tab::Outfits);
}

TEST_F(ShopScreenTest, TheRoomsModesSwitchItsPropsAndViewpoint) {
  Build(0);
  shop->OnOpening();
  // The rows run in order on one room, so each also proves that the props of the row before were
  // put away. Disabled must bring back the shop's viewpoint, not keep the one the diamond reward
  // has just used.
  struct Row {
    ChangingRoom::Mode mode;
    bool cam, background, avatar, chest, packs, diamond;
    Transform* viewpoint;
  } rows[] = {
      {ChangingRoom::Mode::Shop, true, true, true, false, false, false, room->shopViewpoint},
      {ChangingRoom::Mode::RewardCostume, true, false, true, false, false, false, room->rewardCostumeViewpoint},
      {ChangingRoom::Mode::DailyChest, true, false, false, true, false, false, room->rewardChestViewpoint},
      {ChangingRoom::Mode::RewardBackpack, true, false, false, false, true, false, room->rewardBackpackViewpoint},
      {ChangingRoom::Mode::RewardDiamonds, true, false, false, false, false, true, room->rewardBackpackViewpoint},
      {ChangingRoom::Mode::Disabled, false, false, false, false, false, false, room->shopViewpoint},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.mode));
    room->SetMode(r.mode);
    EXPECT_EQ(room->roomCam->gameObject().activeSelf(), r.cam);
    EXPECT_EQ(room->shopBackground->activeSelf(), r.background);
    EXPECT_EQ(room->posedAvatar->activeSelf(), r.avatar);
    EXPECT_EQ(room->rewardChest->activeSelf(), r.chest);
    EXPECT_EQ(room->rewardBackpacks->activeSelf(), r.packs);
    EXPECT_EQ(room->rewardDiamond->activeSelf(), r.diamond);
    EXPECT_EQ(room->currentViewpoint(), r.viewpoint);
    EXPECT_EQ(room->roomCam->transform().localPosition(), r.viewpoint->localPosition());
  }
  // The mission reward: the turntable turns the avatar by the clock, backpack hidden.
  parts.directorBooth->OnShowMissionRewardAvatar(false);
  EXPECT_TRUE(room->lazySusanMode);
  EXPECT_FALSE(roomParts.avatar.backpackParent->backpack->activeSelf());
  Seconds(0.5);
  // The turntable's angle is the scene time times 29 degrees. Euler angles wrap at 360, so the two
  // are compared by DeltaAngle: 377 and 17 count as equal. At 60 frames a second one frame turns
  // about half a degree, which the tolerance covers.
  EXPECT_NEAR(Mathf::DeltaAngle(room->posedAvatar->transform().localEulerAngles().y, scene->time().time() * 29.0f), 0,
              1.0f);
  parts.directorBooth->OnCutToGame();
  EXPECT_FALSE(room->lazySusanMode);
  // Two chest backpacks one after the other: the stand holds the second only.
  room->SetBackpackPrefab(inv.backpacks[0]);
  room->SetBackpackPrefab(inv.backpacks[1]);
  Frames(1);
  // One child is the backpack and the other belongs to the stand. A count of three would mean that
  // the first backpack was still there.
  EXPECT_EQ(room->rewardBackpacks->transform().childCount(), 2u);
  EXPECT_EQ(room->rewardBackpacks->transform().GetChild(0)->gameObject().name, inv.backpacks[1].packModel.name);
}

TEST_F(ShopScreenTest, ADragTurnsTheAvatarAndItEasesBackTheShortWay) {
  Build(0);
  shop->OnOpening();
  parts.directorBooth->OnCrossFadingToFromShop();
  ChangingRoomView& view = *shop->changingRoomView;
  Transform& spin = *view.spinTransform;
  // Later angles are measured from this one through DeltaAngle. A turn of -50 from 10 reads as 320
  // in Euler angles, and DeltaAngle still gives -50.
  const float rest = spin.localEulerAngles().y;
  PointerEventData e;
  view.OnBeginDrag(e);
  e.delta = {100, 0};
  view.OnDrag(e);
  EXPECT_NEAR(Mathf::DeltaAngle(rest, spin.localEulerAngles().y), -100 * view.spinScale, 0.01f);
  view.OnEndDrag(e);
  // 0.8 seconds is still inside the wait, so the avatar must not have moved. The next 2.5 seconds
  // bring the total to 3.3, enough for the wait and the way back.
  Seconds(0.8);
  EXPECT_NEAR(Mathf::DeltaAngle(rest, spin.localEulerAngles().y), -100 * view.spinScale, 0.01f)
      << "a second's wait first";
  Seconds(2.5);
  EXPECT_NEAR(Mathf::DeltaAngle(rest, spin.localEulerAngles().y), 0, 0.6f) << "back at rest";
  // The backpacks tab turns it to the backpack side without the wait.
  shop->OnSwitchTab("backpacks");
  // Half a second is shorter than the wait after a drag, so arriving by now shows that the tab
  // change skipped it.
  Seconds(0.5);
  EXPECT_NEAR(Mathf::DeltaAngle(spin.localEulerAngles().y, view.startYRotBackpack), 0, 5.0f);
}

TEST_F(ShopScreenTest, ThePicturesAreDrawnOnceHoweverOftenTheShopOpens) {
  Build(0);
  shop->OnOpening();
  // Counted before any picture is asked for, so the comparison at the end covers objects made by
  // IconOf as well as those made by reopening the shop.
  const size_t objects = scene->objectCount();
  RenderTexture* first = icons->IconOf(inv.costumes[0].Uid);
  ASSERT_NE(first, nullptr);
  for (const Costume& c : inv.costumes) EXPECT_NE(icons->IconOf(c.Uid), nullptr) << c.Uid;
  for (const Backpack& b : inv.backpacks) EXPECT_NE(icons->IconOf(b.Uid), nullptr) << b.Uid;
  // Drawn once: the cameras switch off after their frame.
  RenderSystem::Find(*scene)->RenderFrame();
  Frames(1);
  EXPECT_GE(first->lastDrawnFrame(), 0);
  // rfind with position 0 can match only at the start of the name, so this counts the cameras
  // whose names begin with "IconCamera" and that the render system still lists.
  int iconCameras = 0;
  for (Camera* c : RenderSystem::Find(*scene)->cameras())
    iconCameras += c->gameObject().name.rfind("IconCamera", 0) == 0;
  EXPECT_EQ(iconCameras, 0);
  shop->OnOpening();
  shop->OnOpening();
  EXPECT_EQ(icons->builds(), 1);
  EXPECT_EQ(scene->objectCount(), objects);
  EXPECT_EQ(icons->IconOf(inv.costumes[0].Uid), first);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The arguments select the mode: a backpack, an outfit, or diamonds when both are null. The three
// calls follow each other on one room, so each also has to replace the prize before it.
TEST_F(ShopScreenTest, TheChestsPrizeIsShownInTheRoom) {
  Build(0);
  const Backpack& pack = inv.backpacks[2];
  game->ShowChestPrizeInRoom(nullptr, &pack);
  EXPECT_EQ(room->mode(), ChangingRoom::Mode::RewardBackpack);
  EXPECT_TRUE(room->prizeFlare->gameObject().activeSelf());
  Frames(1);
  ASSERT_EQ(room->rewardBackpacks->transform().childCount(), 2u);
  EXPECT_EQ(room->rewardBackpacks->transform().GetChild(0)->gameObject().name, pack.packModel.name);
  const Costume& outfit = inv.costumes[4];
  game->ShowChestPrizeInRoom(&outfit, nullptr);
  EXPECT_EQ(room->mode(), ChangingRoom::Mode::RewardCostume);
  EXPECT_EQ(roomParts.avatar.torso->sharedMaterialPtr(), outfit.CostumeMaterial) << "the prize on the avatar";
  game->ShowChestPrizeInRoom(nullptr, nullptr);
  EXPECT_EQ(room->mode(), ChangingRoom::Mode::RewardDiamonds);
  EXPECT_TRUE(room->rewardDiamond->activeSelf());
}

}  // namespace
}  // namespace qm
