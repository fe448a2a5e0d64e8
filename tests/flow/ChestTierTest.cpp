// The daily chest in the changing room wears its tier: each its colours,
// the legendary one on flames.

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
  room.chestBody = {&body};
  room.chestBand = {&band};
  room.chestBodyColours = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
  room.chestBandColours = {Color{1, 1, 0, 1}, Color{0, 1, 1, 1}, Color{1, 0, 1, 1}};
  room.chestFlames = &scene.CreateObject("Flames");
  for (int tier : {0, 1, 2, 0}) {
    SCOPED_TRACE(tier);
    room.SetChestTier(tier);
    const auto t = static_cast<size_t>(tier);
    EXPECT_EQ(body.sharedMaterial()->color, room.chestBodyColours[t]);
    EXPECT_EQ(band.sharedMaterial()->color, room.chestBandColours[t]);
    EXPECT_EQ(room.chestFlames->activeSelf(), tier == 2);
  }
}

}  // namespace
}  // namespace qm
