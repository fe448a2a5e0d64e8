/*
 * Turns each screen change into one cut: the room's mode is set first, then the cameras' objects
 * are switched, and the avatar's view is adjusted last. The order matters, as SetMode hides the
 * avatar's backpack in the costume modes and would undo an earlier showing.
 */
#include "game/flow/DirectorBooth.h"

#include "game/ExecutionOrder.h"
#include "game/flow/ChangingRoom.h"
#include "game/meta/ChangingRoomView.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace qm {

namespace {

void Cut(ChangingRoom* room, ChangingRoom::Mode mode, Camera* game, Camera* roomCam, bool roomOn) {
  if (room) room->SetMode(mode);
  if (game) game->gameObject().SetActive(true);
  if (roomCam) roomCam->gameObject().SetActive(roomOn);
}

}  // namespace

int DirectorBooth::executionOrder() const { return ExecutionOrder::DirectorBooth; }

void DirectorBooth::OnCrossFadingToFromShop() {
  Cut(changingRoom, ChangingRoom::Mode::Shop, gameCamera, changingRoomCamera, true);
  // The costume modes hide the pack and SetMode does not bring it back for the shop, so it is
  // shown again here.
  if (changingRoomView) changingRoomView->SetBackpackVisible(true);
}

void DirectorBooth::OnCutToShop() { OnCrossFadingToFromShop(); }

void DirectorBooth::OnCutToGame() {
  Cut(changingRoom, ChangingRoom::Mode::Disabled, gameCamera, changingRoomCamera, false);
}

void DirectorBooth::OnShowRewardAvatar(bool showBackpack) {
  Cut(changingRoom, ChangingRoom::Mode::RewardCostume, gameCamera, changingRoomCamera, true);
  if (changingRoomView) {
    changingRoomView->ResetViewNow();
    // With false the pack stays as SetMode has just left it, out of sight.
    if (showBackpack) changingRoomView->SetBackpackVisible(true);
  }
}

void DirectorBooth::OnShowMissionRewardAvatar(bool showBackpack) {
  Cut(changingRoom, ChangingRoom::Mode::RewardMissionCostume, gameCamera, changingRoomCamera, true);
  if (changingRoomView) {
    changingRoomView->ResetViewNow();
    if (showBackpack) changingRoomView->SetBackpackVisible(true);
  }
}

void DirectorBooth::OnShowRewardChest() {
  Cut(changingRoom, ChangingRoom::Mode::DailyChest, gameCamera, changingRoomCamera, true);
}

}  // namespace qm
