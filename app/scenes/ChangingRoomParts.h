#pragma once
// The changing room (a small 3D stage far below the course, filmed into the
// panels' pictures) and the shop's item pictures, each item's model drawn
// once into a texture of its own.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scenes/CharacterModel.h"
#include "game/flow/ChangingRoom.h"
#include "game/meta/ShopHost.h"
#include "platform/core/Component.h"
#include "platform/core/DataFile.h"

namespace qm {

class ChangingRoom;
class ChangingRoomView;
class DirectorBooth;
class GameController;
class RawImage;
class RenderTexture;
class ShopInventory;
class ShopUi;
class CostumePieces;
class Camera;
class RenderTexture;

struct RoomLinks {
  const ShopInventory* inventory = nullptr;
  const CostumePieces* pieces = nullptr;
  PlayerAttachments* playerAttachments = nullptr;  // the hand-tuned model the avatar copies
  RawImage* shopWindow = nullptr;
  RawImage* rewardWindow = nullptr;
  RawImage* bundleWindow = nullptr;
  RawImage* chestWindow = nullptr;
  ShopUi* shop = nullptr;
  DirectorBooth* booth = nullptr;
  GameController* game = nullptr;
  Camera* gameCamera = nullptr;
};

struct RoomParts {
  ChangingRoom* room = nullptr;
  CharacterModel avatar;
};

// The daily chest's model on `chest` (its foot at the object's origin, its
// front to -z), from assets/room.json; shut, as the rare chest.
ChestModel BuildChestModel(Scene& scene, SceneObject& chest, const DataNode& room);

// `room` is assets/room.json; `look` the character's look.
RoomParts BuildChangingRoom(Scene& scene, const DataNode& room, const DataNode& look, const RoomLinks& links);

// Draws every catalogue item into its own texture on the first BuildIcons,
// through one camera per item that switches itself off once it has drawn.
class ShopIcons : public Component, public ShopIconSource {
 public:
  std::optional<DataNode> look;  // the character's look
  int iconSize = 192;            // pixels, square
  float iconFieldOfView = 24;    // degrees
  Vector3 stage;                 // where the models stand while they are drawn
  const ShopInventory* inventory = nullptr;
  const CostumePieces* pieces = nullptr;

  void BuildIcons() override;
  RenderTexture* IconOf(std::string_view uid) override;
  // How many times the pictures were built (once, however often the shop opens).
  int builds() const { return _builds; }
  ShopIcons();
  ~ShopIcons() override;

 private:
  std::map<std::string, std::unique_ptr<RenderTexture>, std::less<>> _icons;
  int _builds = 0;
};

}  // namespace qm
