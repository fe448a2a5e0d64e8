#pragma once
// The changing room: a small 3D scene apart from the course, filmed by its
// own camera into a render texture that the shop, reward, bundle and chest
// panels show. The texture has the size on screen of the panel picture that
// shows it, so the room costs no more pixels than are seen. Its mode picks the props shown and where the
// camera stands; in one mode the avatar turns by itself like a turntable.

#include <array>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class AnimationController;
class Renderer;
class Camera;
class ChangingRoomView;
class ParticleSystem;
class RawImage;
class RenderTexture;
struct Backpack;

// The daily chest's model: its painted parts and each tier's colours, the
// parts that make the higher tiers, its flames, and its lid on a hinge with
// the light under it.
struct ChestModel {
  std::vector<Renderer*> body, band;
  std::array<Color, 3> bodyColours{}, bandColours{};
  SceneObject* flames = nullptr;                        // the legendary chest's, under it
  std::vector<SceneObject*> epicParts, legendaryParts;  // shown from that tier up
  Transform* hinge = nullptr;                           // the lid turns about its back edge
  SceneObject* glow = nullptr;                          // the light inside, seen as the lid rises
  float lidOpenDegrees = 110.0f;

  // Paints the tier (0 rare, 1 epic, 2 legendary) and shows its parts.
  void ShowTier(int tier) const;
  // The lid at `open` of its way (0 shut .. 1 open, with a little bounce at
  // the end), the light inside growing with it.
  void PoseLid(float open) const;
};

class ChangingRoom : public Component {
 public:
  enum class Mode : int {
    Disabled = 0,
    Shop = 1,
    RewardCostume = 2,
    DailyChest = 3,
    RewardBackpack = 4,
    RewardDiamonds = 5,
    RewardMissionCostume = 6
  };

  Camera* roomCam = nullptr;
  Transform* shopViewpoint = nullptr;
  Transform* rewardCostumeViewpoint = nullptr;
  Transform* rewardChestViewpoint = nullptr;
  Transform* rewardBackpackViewpoint = nullptr;
  std::vector<RawImage*> targetImages;  // the panels' pictures of the room
  SceneObject* shopBackground = nullptr;
  SceneObject* posedAvatar = nullptr;
  SceneObject* rewardChest = nullptr;
  ChestModel chest;
  // A prize grows into view over this long when it is shown.
  float prizeRevealSeconds = 0.45f;
  SceneObject* rewardBackpacks = nullptr;
  SceneObject* rewardDiamond = nullptr;
  AnimationController* avatarAnimator = nullptr;
  ParticleSystem* prizeFlare = nullptr;
  ChangingRoomView* changingRoomView = nullptr;
  bool lazySusanMode = false;

  static const int kPunchAir;

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  int executionOrder() const override;

  void SetMode(Mode m);
  // Paints the chest as the tier on offer (0 rare, 1 epic, 2 legendary).
  void SetChestTier(int tier);
  Mode mode() const { return _mode; }
  void SetBackpackPrefab(const Backpack& b);
  void ShowPrizeFlare();
  // The lid rises over `seconds`, fully open at their end; closed again by CloseChestLid.
  void OpenChestLid(float seconds);
  void CloseChestLid();
  // 0 closed .. 1 fully open.
  float lidOpen() const { return _lidT; }
  RenderTexture* texture() const { return _texture.get(); }
  // The first of the target images on screen, or null.
  RawImage* shownImage() const;
  Transform* currentViewpoint() const { return _viewpoint; }

 private:
  void SetLazySuzanMode(bool b);
  void SetCameraViewpoint(Transform* viewpoint);
  void FitTexture();
  void PosePrize();

  float _lidT = 0, _lidSpeed = 0;
  SceneObject* _revealed = nullptr;
  float _revealT = 1;
  Mode _mode = Mode::Disabled;
  Transform* _viewpoint = nullptr;
  std::unique_ptr<RenderTexture> _texture;
};

}  // namespace qm
