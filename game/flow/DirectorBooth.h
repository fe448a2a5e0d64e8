#pragma once
// The camera cuts the screen flow needs: into the shop, back to the game, to
// a reward avatar, to the chest. The game camera stays on throughout; the
// room is seen only through the panels' pictures.

#include "platform/core/Component.h"

namespace qm {

class Camera;
class ChangingRoom;
class ChangingRoomView;

class DirectorBooth : public Component {
 public:
  ChangingRoom* changingRoom = nullptr;
  Camera* gameCamera = nullptr;
  Camera* changingRoomCamera = nullptr;
  ChangingRoomView* changingRoomView = nullptr;

  void OnCrossFadingToFromShop();
  void OnCutToShop();
  void OnCutToGame();
  void OnShowRewardAvatar(bool showBackpack);
  void OnShowMissionRewardAvatar(bool showBackpack);
  void OnShowRewardChest();
  int executionOrder() const override;
};

}  // namespace qm
