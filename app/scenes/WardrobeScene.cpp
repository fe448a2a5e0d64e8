// Every costume and every backpack of the catalogue side by side: the
// costumes on characters facing the camera, the backpacks on characters
// turned to show their backs, each pack with its hook, a length of its rope
// and its name; below them the daily chest in each of its tiers, and the
// legendary one open.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "app/scenes/ChangingRoomParts.h"
#include "app/scenes/CharacterModel.h"
#include "app/scenes/SceneParts.h"
#include "game/catalogue/CostumePieces.h"
#include "game/catalogue/ShopInventory.h"
#include "game/player/PlayerAttachments.h"
#include "game/player/PuppetRig.h"
#include "platform/app/Engine.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/WorldText.h"

namespace qm {

namespace {

constexpr int kColumns = 6;
constexpr float kColumnWidth = 1.7f;
constexpr float kCostumeRow = 2.75f;
constexpr float kPackRow = 2.9f;
constexpr float kChestRow = 2.4f;
// Each name stands below its figure's feet, clear of the clothes.
constexpr float kLabelDrop = -1.6f;

void Label(Scene& scene, Vector3 at, const std::string& text) {
  SceneObject& o = scene.CreateObject("Label " + text);
  o.transform().SetPosition(at);
  auto& t = o.AddComponent<WorldText>();
  t.text = text;
  t.fontSize = 0.19f;
  t.color = Color{0.95f, 0.95f, 1, 1};
}

Vector3 Slot(int i, float rowHeight, float top) {
  const int row = i / kColumns, col = i % kColumns;
  return {(static_cast<float>(col) - (kColumns - 1) * 0.5f) * kColumnWidth, top - static_cast<float>(row) * rowHeight,
          0};
}

// Puts a costume on at start, once the model's pieces have been switched off.
class Wearer : public Component {
 public:
  CharacterModel c;
  const Costume* costume = nullptr;
  void Start() override { WearCostume(*costume, c.torso, c.suit, c.accent, c.attachments, _pieces); }

 private:
  std::vector<Attachment*> _pieces;
};

void Wear(CharacterModel& c, const Costume& costume) {
  auto& w = c.model->gameObject().AddComponent<Wearer>();
  w.c = c;
  w.costume = &costume;
}

void Carry(Scene& scene, CharacterModel& c, const Backpack& b) {
  std::map<std::string, SceneObject*> packs, hooks;  // one backpack each: nothing to keep
  CarryBackpack(scene, *c.backpackParent, b, packs, hooks);
}

}  // namespace

bool BuildWardrobeScene(Engine& engine, std::string& error) {
  Scene& scene = engine.scene();
  SceneAssets& assets = SceneAssets::Create(scene);
  // The game's file is the game scene's to check whole; the wardrobe reads the look only.
  const DataDocument gameData = DataDocument::Load("game.json");
  const DataNode root = gameData.root();
  if (!SetUpPlatform(engine, error)) return false;
  assets.inventory = std::make_unique<ShopInventory>(ShopInventory::Load());
  assets.pieces = std::make_unique<CostumePieces>(CostumePieces::Load());
  const DataNode look = root["player"]["look"];
  const ShopInventory& inv = *assets.inventory;

  const int costumeRows = (static_cast<int>(inv.costumes.size()) + kColumns - 1) / kColumns;
  const int packRows = (static_cast<int>(inv.backpacks.size()) + kColumns - 1) / kColumns;
  const float height =
      static_cast<float>(costumeRows) * kCostumeRow + static_cast<float>(packRows) * kPackRow + kChestRow;
  const float top = height * 0.5f - 1.2f;

  for (size_t i = 0; i < inv.costumes.size(); ++i) {
    const Costume& costume = inv.costumes[i];
    SceneObject& stand = scene.CreateObject("Costume " + costume.Uid);
    stand.transform().SetPosition(Slot(static_cast<int>(i), kCostumeRow, top));
    CharacterModel c =
        BuildCharacter(scene, &stand.transform(), {look, assets.pieces.get(), inv.zappedMaterial, false});
    c.figure->SetLocalEulerAngles({0, -25, 0});
    Wear(c, costume);
    Label(scene, stand.transform().position() + Vector3{0, kLabelDrop, -0.5f}, costume.ItemName);
  }
  const float packTop = top - static_cast<float>(costumeRows) * kCostumeRow - 0.2f;
  const Costume& plain = inv.costumes.front();
  for (size_t i = 0; i < inv.backpacks.size(); ++i) {
    const Backpack& b = inv.backpacks[i];
    SceneObject& stand = scene.CreateObject("Backpack " + b.Uid);
    stand.transform().SetPosition(Slot(static_cast<int>(i), kPackRow, packTop));
    CharacterModel c =
        BuildCharacter(scene, &stand.transform(), {look, assets.pieces.get(), inv.zappedMaterial, false});
    c.figure->SetLocalEulerAngles({0, 145, 0});  // the back to the camera
    Wear(c, plain);
    Carry(scene, c, b);
    // A length of the pack's rope rising from its hook.
    SceneObject& rope = scene.CreateObject("Rope", &stand.transform());
    const Vector3 hookAt = c.visualHookPoint->position() - stand.transform().position();
    auto ropeMat = Material::Create("Rope " + b.Uid, b.ropeColor);
    rope.transform().SetLocalPosition(hookAt + Vector3{0, 0.45f, 0});
    rope.AddComponent<MeshRenderer>(MeshBuilder::Cylinder(0.9f, 0.04f, 8), ropeMat);
    Label(scene, stand.transform().position() + Vector3{0, kLabelDrop, -0.5f}, b.ItemName);
  }

  // The chests, turned and tipped towards the camera so that they read as boxes.
  const DataDocument roomData = DataDocument::Load("room.json");
  const float chestTop = packTop - static_cast<float>(packRows) * kPackRow + 0.4f;
  const char* chestNames[] = {"RARE", "EPIC", "LEGENDARY", "OPEN"};
  for (int i = 0; i < 4; ++i) {
    SceneObject& stand = scene.CreateObject(std::string("Chest ") + chestNames[i]);
    Vector3 at = Slot(i + 1, kChestRow, chestTop);
    stand.transform().SetPosition(at + Vector3{0, -0.5f, 0});
    stand.transform().SetLocalEulerAngles({-18, -28, 0});
    stand.transform().SetLocalScale({0.72f, 0.72f, 0.72f});
    const ChestModel chest = BuildChestModel(scene, stand, roomData.root());
    chest.ShowTier(std::min(i, 2));
    chest.PoseLid(i == 3 ? 1.0f : 0.0f);
    Label(scene, at + Vector3{0, -0.82f, -0.9f}, chestNames[i]);
  }

  SceneObject& camObject = scene.CreateObject("Main Camera");
  camObject.tag = "MainCamera";
  auto& camera = camObject.AddComponent<Camera>();
  camera.fieldOfView = 40;
  camera.clearColor = Color{0.16f, 0.18f, 0.27f, 1};
  // Far enough back for the whole grid, whichever side of the screen is shorter.
  const float width = kColumns * kColumnWidth + 0.4f;
  const float tanHalf = std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
  const float distance = std::max(height * 0.5f / tanHalf, width * 0.5f / (tanHalf * camera.aspect()));
  camObject.transform().SetPosition({0, 0, -distance * 1.02f});
  camera.farClipPlane = distance * 3;
  EngineLog::Info("Wardrobe scene built");
  return true;
}

}  // namespace qm
