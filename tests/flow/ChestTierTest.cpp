// The daily chest in the changing room wears its tier: each its colours and
// parts, the legendary one on flames. Its lid rises on screen before the
// prize shows, and the prize grows into view.

#include <gtest/gtest.h>

#include "game/flow/ChangingRoom.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"

namespace qm {
namespace {

TEST(ChestTier, EachTierPaintsTheChestAndOnlyTheLegendaryOneBurns) {
  Scene scene;
  auto& room = scene.CreateObject("Room").AddComponent<ChangingRoom>();
  auto& body =
      scene.CreateObject("Body").AddComponent<MeshRenderer>(MeshBuilder::Box({1, 1, 1}), Material::Create("Body"));
  auto& band =
      scene.CreateObject("Band").AddComponent<MeshRenderer>(MeshBuilder::Box({1, 1, 1}), Material::Create("Band"));
  room.chest.body = {&body};
  room.chest.band = {&band};
  room.chest.bodyColours = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
  room.chest.bandColours = {Color{1, 1, 0, 1}, Color{0, 1, 1, 1}, Color{1, 0, 1, 1}};
  room.chest.flames = &scene.CreateObject("Flames");
  room.chest.epicParts = {&scene.CreateObject("Corners")};
  room.chest.legendaryParts = {&scene.CreateObject("Crest")};
  for (int tier : {0, 1, 2, 0}) {
    SCOPED_TRACE(tier);
    room.SetChestTier(tier);
    const auto t = static_cast<size_t>(tier);
    EXPECT_EQ(body.sharedMaterial()->color, room.chest.bodyColours[t]);
    EXPECT_EQ(band.sharedMaterial()->color, room.chest.bandColours[t]);
    EXPECT_EQ(room.chest.flames->activeSelf(), tier == 2);
    EXPECT_EQ(room.chest.epicParts[0]->activeSelf(), tier >= 1);
    EXPECT_EQ(room.chest.legendaryParts[0]->activeSelf(), tier == 2);
  }
}

TEST(ChestLid, RisesOverItsTimeAndThePrizeGrowsIntoView) {
  Scene scene;
  auto& room = scene.CreateObject("Room").AddComponent<ChangingRoom>();
  room.chest.hinge = &scene.CreateObject("Hinge").transform();
  room.chest.glow = &scene.CreateObject("Glow");
  room.rewardDiamond = &scene.CreateObject("Diamond");
  room.prizeRevealSeconds = 0.5f;
  scene.Frame(1.0 / 60);
  room.CloseChestLid();
  EXPECT_FALSE(room.chest.glow->activeSelf()) << "no light while the lid is shut";
  room.OpenChestLid(0.9f);
  for (int i = 0; i < 27; ++i) scene.Frame(1.0 / 60);
  const float halfway = room.lidOpen();
  EXPECT_NEAR(halfway, 0.5f, 0.05f);
  EXPECT_TRUE(room.chest.glow->activeSelf());
  const float lastAngle = Quaternion::Angle(Quaternion::identity(), room.chest.hinge->localRotation());
  EXPECT_GT(lastAngle, 40.0f) << "the lid is seen rising";
  for (int i = 0; i < 40; ++i) scene.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(room.lidOpen(), 1.0f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), room.chest.hinge->localRotation()), room.chest.lidOpenDegrees,
              0.5f);

  // The diamonds' prize starts small, overshoots a little and settles at its size.
  room.SetMode(ChangingRoom::Mode::RewardDiamonds);
  EXPECT_LT(room.rewardDiamond->transform().localScale().x, 0.2f);
  float peak = 0;
  for (int i = 0; i < 40; ++i) {
    scene.Frame(1.0 / 60);
    peak = std::max(peak, room.rewardDiamond->transform().localScale().x);
  }
  EXPECT_GT(peak, 1.02f);
  EXPECT_FLOAT_EQ(room.rewardDiamond->transform().localScale().x, 1.0f);
  // Left before it settles, a prize is at its own size at once.
  room.SetMode(ChangingRoom::Mode::RewardDiamonds);
  scene.Frame(1.0 / 60);
  room.SetMode(ChangingRoom::Mode::Disabled);
  EXPECT_FLOAT_EQ(room.rewardDiamond->transform().localScale().x, 1.0f);
  // The next offer is closed again.
  room.CloseChestLid();
  EXPECT_FLOAT_EQ(room.lidOpen(), 0.0f);
  EXPECT_FALSE(room.chest.glow->activeSelf());
}

}  // namespace
}  // namespace qm
