// The execution-order table's "runs before" promises, checked over the real
// classes' declared orders: a class that leaves the table, or a number moved
// the wrong way, breaks one of these.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ExecutionOrder.h"
#include "game/flow/ChangingRoom.h"
#include "game/flow/CharacterView.h"
#include "game/flow/DirectorBooth.h"
#include "game/flow/Flurry.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/RunPause.h"
#include "game/flow/UiController.h"
#include "game/level/BestScoreMarker.h"
#include "game/level/FinishLineMarker.h"
#include "game/level/Level.h"
#include "game/meta/AssetTile.h"
#include "game/meta/ChangingRoomView.h"
#include "game/meta/ShopUi.h"
#include "game/player/Dolly.h"
#include "game/player/PlayerAttachments.h"
#include "game/player/PlayerController2D.h"
#include "game/player/PlayerGlow.h"
#include "game/player/Puppet.h"
#include "game/player/Rope.h"
#include "game/progress/SavedSettings.h"
#include "platform/render/RenderTexture.h"

namespace qm {
namespace {

// Reads T's order from a default-constructed object that belongs to no scene, so a class named in
// a row must build without arguments and answer executionOrder() before any wiring. The
// function-local static keeps the number per type, so PlayerController2D, named in ten rows, is
// built once.
template <class T>
int OrderOf() {
  static const int order = std::make_unique<T>()->executionOrder();
  return order;
}

// One row of the check: the order b of the class named before must be strictly less than the order
// a of the class named after. The names serve the failure message.
struct Promise {
  const char* before;
  int b;
  const char* after;
  int a;
};

// The course viewer's glide lives in its scene; its number is the table's.
struct CourseGlideStandIn : Component {
  // Takes the constant straight from the table, so the row against Level compares that constant
  // with the order Level itself reports.
  int executionOrder() const override { return ExecutionOrder::CourseGlide; }
};

// A macro because # turns the type name into the printed text; name and number come from the same
// token and cannot drift apart.
#define QM_BEFORE(X, Y) \
  Promise { #X, OrderOf < X>(), #Y, OrderOf < Y>() }

TEST(ExecutionOrderPromises, TheRealClassesRunInThePromisedOrder) {
  // Neighbouring rows chain: RunPause before SavedSettings and SavedSettings before
  // PlayerAttachments also put RunPause before PlayerAttachments.
  const std::vector<Promise> promises = {
      QM_BEFORE(RunPause, SavedSettings),
      QM_BEFORE(SavedSettings, PlayerAttachments),
      QM_BEFORE(PlayerAttachments, AssetTile),
      QM_BEFORE(AssetTile, ShopUi),
      QM_BEFORE(ShopUi, GameStateManager),
      QM_BEFORE(DirectorBooth, ChangingRoomView),
      QM_BEFORE(ChangingRoomView, ShopUi),
      QM_BEFORE(ChangingRoom, CharacterView),
      QM_BEFORE(CourseGlideStandIn, Level),
      QM_BEFORE(GameStateManager, Flurry),
      QM_BEFORE(Rope, Puppet),
      QM_BEFORE(Puppet, PlayerController2D),
      QM_BEFORE(SavedSettings, PlayerController2D),
      QM_BEFORE(PlayerAttachments, PlayerController2D),
      QM_BEFORE(PlayerController2D, Dolly),
      QM_BEFORE(PlayerController2D, PlayerGlow),
      QM_BEFORE(PlayerController2D, UiController),
      QM_BEFORE(PlayerController2D, Level),
      QM_BEFORE(PlayerController2D, BestScoreMarker),
      QM_BEFORE(PlayerController2D, FinishLineMarker),
      QM_BEFORE(Level, GameController),
      QM_BEFORE(BestScoreMarker, GameController),
      QM_BEFORE(FinishLineMarker, GameController),
      QM_BEFORE(SavedSettings, GameController),
      QM_BEFORE(GameStateManager, GameController),
  };
  // Strictly less, so two classes sharing a number fail too. EXPECT rather than ASSERT lets one
  // run report all broken pairs.
  for (const Promise& p : promises) EXPECT_LT(p.b, p.a) << p.before << " must run before " << p.after;
}

}  // namespace
}  // namespace qm
