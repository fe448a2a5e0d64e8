/*
 * Drives the room from one switch: SetMode picks the props, the viewpoint and the prize that grows
 * into view, and the later frames carry on from the state it leaves. Update fits the texture to
 * the picture on screen, moves the chest's lid and the growing prize by the frame's time, and
 * turns the avatar while the turntable is on. LateUpdate then copies the viewpoint to the camera
 * again. Start must have made the texture before a panel has anything to show, and the camera
 * films only while one of the target images is active.
 */
#include "game/flow/ChangingRoom.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "game/ExecutionOrder.h"
#include "game/catalogue/Backpack.h"
#include "game/meta/ChangingRoomView.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

namespace qm {

const int ChangingRoom::kPunchAir = AnimationController::StringToHash("PunchAir");

int ChangingRoom::executionOrder() const { return ExecutionOrder::ChangingRoom; }

RawImage* ChangingRoom::shownImage() const {
  for (RawImage* img : targetImages)
    if (img && img->gameObject().activeInHierarchy()) return img;
  return nullptr;
}

// The picture's pixels are those of the image that shows it.
void ChangingRoom::FitTexture() {
  if (!_texture) return;
  int w = Screen::width(), h = Screen::height();
  if (RawImage* img = shownImage())
    if (auto* rt = img->gameObject().GetComponent<RectTransform>()) {
      const Rect r = rt->worldRect();
      w = static_cast<int>(std::lround(r.width));
      h = static_cast<int>(std::lround(r.height));
    }
  // With no image on screen the size is the screen's own. The limits keep a picture of 0 by 0 at
  // 16 by 16, and SetSize is called only on a change, so a still layout does not resize the
  // texture every frame.
  w = std::clamp(w, 16, 4096);
  h = std::clamp(h, 16, 4096);
  if (_texture->width() != w || _texture->height() != h) _texture->SetSize(w, h);
}

void ChangingRoom::Start() {
  _texture = std::make_unique<RenderTexture>(Screen::width(), Screen::height(), 16);
  _texture->name = "Changing room render tex";
  _texture->wrapMode = RenderTexture::WrapMode::Repeat;
  if (roomCam) roomCam->targetTexture = _texture.get();
  for (RawImage* img : targetImages)
    if (img) img->texture = _texture.get();
  if (prizeFlare) prizeFlare->gameObject().SetActive(false);
  lazySusanMode = false;
}

void ChangingRoom::Update() {
  FitTexture();
  // The lid moves by a share of its way per second: opened over 0.5 seconds its speed is 2, so a
  // frame of 0.1 seconds adds 0.2. The speed 0 left by CloseChestLid keeps it still.
  if (_lidSpeed > 0 && _lidT < 1) {
    _lidT = std::min(1.0f, _lidT + scene().time().deltaTime() * _lidSpeed);
    chest.PoseLid(_lidT);
  }
  if (_revealed && _revealT < 1) {
    _revealT =
        prizeRevealSeconds > 0 ? std::min(1.0f, _revealT + scene().time().deltaTime() / prizeRevealSeconds) : 1.0f;
    PosePrize();
  }
  // Filmed only while a panel shows the picture.
  if (roomCam) roomCam->SetEnabled(shownImage() != nullptr);
  if (lazySusanMode && posedAvatar) {
    Transform& t = posedAvatar->transform();
    const Vector3 world = t.eulerAngles();
    t.SetLocalRotation(Quaternion::Euler(world.x, scene().time().time() * 29.0f, world.z));
  }
}

void ChangingRoom::LateUpdate() {
  // The viewpoints frame their subjects for the screen's shape every frame;
  // the camera keeps to the current one.
  if (_viewpoint && _mode != Mode::Disabled) SetCameraViewpoint(_viewpoint);
}

void ChangingRoom::SetLazySuzanMode(bool b) {
  // The avatar is put back at the view's starting angle, its tilt kept, so it does not stay at
  // whatever angle the clock had reached.
  if (!b && posedAvatar) {
    Transform& t = posedAvatar->transform();
    const Vector3 world = t.eulerAngles();
    t.SetLocalRotation(Quaternion::Euler(world.x, changingRoomView ? changingRoomView->startYRot : 0.0f, world.z));
  }
  lazySusanMode = b;
  // The view's turn back would fight the turntable for the same avatar.
  if (changingRoomView) changingRoomView->SetEnabled(!b);
}

void ChangingRoom::SetCameraViewpoint(Transform* viewpoint) {
  _viewpoint = viewpoint;
  if (!roomCam || !viewpoint) return;
  Transform& cam = roomCam->transform();
  // Local values are copied, so the two agree in the room only when camera and viewpoint have
  // parents with the same placement.
  cam.SetLocalPositionAndRotation(viewpoint->localPosition(), viewpoint->localRotation());
  cam.SetLocalScale(viewpoint->localScale());
}

void ChangingRoom::SetMode(Mode m) {
  if (prizeFlare) prizeFlare->gameObject().SetActive(false);
  // A prize still growing stands at its full size before anything else is shown.
  if (_revealed) {
    _revealT = 1;
    PosePrize();
    _revealed = nullptr;
  }
  struct Row {
    bool cam, background, avatar, chest, backpacks, diamond;
    Transform* viewpoint;
  };
  Row row{};
  switch (m) {
    case Mode::Disabled: row = {false, false, false, false, false, false, shopViewpoint}; break;
    case Mode::Shop: row = {true, true, true, false, false, false, shopViewpoint}; break;
    case Mode::RewardCostume:
    case Mode::RewardMissionCostume: row = {true, false, true, false, false, false, rewardCostumeViewpoint}; break;
    case Mode::DailyChest: row = {true, false, false, true, false, false, rewardChestViewpoint}; break;
    case Mode::RewardBackpack: row = {true, false, false, false, true, false, rewardBackpackViewpoint}; break;
    case Mode::RewardDiamonds: row = {true, false, false, false, false, true, rewardBackpackViewpoint}; break;
    // An unknown mode leaves the props and the current mode as they were, though the flare is
    // already hidden and a growing prize finished.
    default: return;
  }
  _mode = m;
  // This switches the camera's object; Update switches the camera on it. It films only when both
  // are on.
  if (roomCam) roomCam->gameObject().SetActive(row.cam);
  if (shopBackground) shopBackground->SetActive(row.background);
  if (posedAvatar) posedAvatar->SetActive(row.avatar);
  if (rewardChest) rewardChest->SetActive(row.chest);
  if (rewardBackpacks) rewardBackpacks->SetActive(row.backpacks);
  if (rewardDiamond) rewardDiamond->SetActive(row.diamond);
  SetCameraViewpoint(row.viewpoint);
  // A prize comes into view growing from small, after the chest's lid or the panel opened.
  SceneObject* prize = m == Mode::RewardCostume || m == Mode::RewardMissionCostume ? posedAvatar
                       : m == Mode::RewardBackpack                                 ? rewardBackpacks
                       : m == Mode::RewardDiamonds                                 ? rewardDiamond
                                                                                   : nullptr;
  if (prize && prizeRevealSeconds > 0) {
    _revealed = prize;
    _revealT = 0;
    PosePrize();
  }
  if ((m == Mode::RewardCostume || m == Mode::RewardMissionCostume) && changingRoomView)
    changingRoomView->SetBackpackVisible(false);
  if (m == Mode::RewardMissionCostume) {
    lazySusanMode = true;
    if (changingRoomView) changingRoomView->SetEnabled(false);
  } else
    SetLazySuzanMode(false);
}

void ChangingRoom::SetBackpackPrefab(const Backpack& b) {
  if (!rewardBackpacks) return;
  Transform& stand = rewardBackpacks->transform();
  // Each old child is detached before it is destroyed, so childCount falls on every pass and the
  // loop ends even if destruction waits until later.
  while (stand.childCount() > 0) {
    SceneObject& child = stand.GetChild(stand.childCount() - 1)->gameObject();
    child.transform().SetParent(nullptr, true);
    scene().Destroy(child);
  }
  SceneObject& pack = scene().Instantiate(b.Prefab, &stand);
  pack.transform().SetLocalPositionAndRotation({0, 0, 0}, Quaternion::identity());
  SceneObject& hook = scene().Instantiate(b.HookPrefab, &stand);
  hook.transform().SetLocalPositionAndRotation(b.hookPositionForRewardScreen, Quaternion::identity());
}

void ChangingRoom::ShowPrizeFlare() {
  if (!prizeFlare) return;
  prizeFlare->gameObject().SetActive(true);
  prizeFlare->Play(true);
}

// Eases out past its mark and settles: a pop rather than a slide.
static float EaseOutBack(float t) {
  // At 0 this gives 0, at 0.5 about 1.09 and at 1 exactly 1, so the prize grows past its size and
  // comes back.
  const float c = 1.70158f, u = t - 1;
  return 1 + (c + 1) * u * u * u + c * u * u;
}

void ChangingRoom::PosePrize() {
  if (!_revealed) return;
  const float s = std::max(0.05f, EaseOutBack(_revealT));
  _revealed->transform().SetLocalScale({s, s, s});
}

void ChangingRoom::OpenChestLid(float seconds) {
  // With no time given the lid is posed fully open in this call, and Update then leaves it alone
  // because _lidT is already 1. Otherwise it goes on from where it stands, so CloseChestLid must
  // come first for the rise to last the whole time.
  _lidSpeed = seconds > 0 ? 1.0f / seconds : 1e6f;
  if (seconds <= 0) _lidT = 1;
  chest.PoseLid(_lidT);
}

void ChangingRoom::CloseChestLid() {
  _lidT = 0;
  _lidSpeed = 0;
  chest.PoseLid(_lidT);
}

void ChangingRoom::SetChestTier(int tier) { chest.ShowTier(tier); }

void ChestModel::PoseLid(float t) const {
  // A quick start that slows as the lid swings back, with a little bounce at the end.
  const float swing =
      t < 0.8f ? 1 - (1 - t / 0.8f) * (1 - t / 0.8f) : 1 + 0.06f * std::sin((t - 0.8f) / 0.2f * Mathf::PI);
  // With 110 degrees, a lid at 0.4 stands at 0.75 of its swing, 82.5 degrees; at 0.9 it has swung
  // to 1.06, 116.6 degrees; at 1 it rests at 110.
  if (hinge) hinge->SetLocalRotation(Quaternion::Euler(lidOpenDegrees * swing, 0, 0));
  if (glow) {
    glow->SetActive(t > 0);
    const float g = std::min(1.0f, t * 1.6f);
    glow->transform().SetLocalScale({1, std::max(0.02f, g), 1});
  }
}

void ChestModel::ShowTier(int tier) const {
  // A tier out of range is drawn to the nearest, so 5 paints as legendary, and the index stays
  // inside the colour arrays.
  const size_t t = static_cast<size_t>(std::clamp(tier, 0, 2));
  for (SceneObject* o : epicParts)
    if (o) o->SetActive(t >= 1);
  for (SceneObject* o : legendaryParts)
    if (o) o->SetActive(t >= 2);
  // The colour goes to the shared material, so whatever else uses that material changes with it.
  for (Renderer* r : body)
    if (r && r->sharedMaterial()) r->sharedMaterial()->color = bodyColours[t];
  for (Renderer* r : band)
    if (r && r->sharedMaterial()) r->sharedMaterial()->color = bandColours[t];
  if (flames) flames->SetActive(t == 2);
}

}  // namespace qm
