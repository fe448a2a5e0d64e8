#include "game/ExecutionOrder.h"

namespace qm::ExecutionOrder {

// Compile-time proof that the table keeps every ordering the game relies on;
// tests/flow checks that the real classes declare these numbers.
static_assert(SavedSettings < PlayerAttachments && SavedSettings < GameStateManager && SavedSettings < ShopUi &&
              SavedSettings < AssetTile && SavedSettings < PlayerController2D && SavedSettings < GameController);
static_assert(Rope < PlayerController2D && PlayerAttachments < Puppet && Puppet < PlayerController2D);
static_assert(PlayerController2D < Dolly && PlayerController2D < PlayerGlow && PlayerController2D < UiController &&
              PlayerController2D < Level && PlayerController2D < BestScoreMarker &&
              PlayerController2D < FinishLineMarker);
static_assert(Level < GameController && BestScoreMarker < GameController && FinishLineMarker < GameController);
static_assert(GameStateManager < GameController);
static_assert(PlayerAttachments < ShopUi && ShopUi < GameStateManager && AssetTile < ShopUi);
static_assert(DirectorBooth < ChangingRoomView && ChangingRoomView < ShopUi);
static_assert(RoomViewpoint < ChangingRoom && ChangingRoom < 0);  // the character view runs at 0
static_assert(RunPause < SavedSettings && CourseGlide < Level);
static_assert(GameStateManager < Flurry);
static_assert(PlayerController2D < MovingObject && MovingObject < Dolly);
static_assert(DiamondPool < Level);

}  // namespace qm::ExecutionOrder
