#include "game/player/PlayerController2D.h"

#include <algorithm>

#include "game/ExecutionOrder.h"
#include "game/catalogue/ShopInventory.h"
#include "game/player/Dolly.h"
#include "game/player/FixedUpdateInputFlags.h"
#include "game/player/HookTargetIndicator.h"
#include "game/player/MovingObject.h"
#include "game/player/PlayerAttachments.h"
#include "game/player/PlayerGlow.h"
#include "game/player/PlayerHost.h"
#include "game/player/Puppet.h"
#include "game/player/Rope.h"
#include "game/progress/SavedSettings.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Interpolation.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/RagdollLimb.h"
#include "platform/physics/RagdollWorld.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace qm {

int PlayerController2D::executionOrder() const { return ExecutionOrder::PlayerController2D; }

Vector3 PlayerController2D::HookOrigin() const {
  if (!_hasAnchor) return visualHookPoint ? visualHookPoint->position() : transform().position();
  // The figure as the step places it (the body's place, the puppet's turn),
  // not as the frame's animation has posed it: the rope must not depend on
  // the frame rate, or a run would not replay.
  const Matrix4x4 model = Matrix4x4::TRS(transform().position(), Quaternion::Euler(0, 0, puppet->currentAngle()),
                                         puppet->model->lossyScale());
  return (model * _anchorInModel).MultiplyPoint3x4(visualHookPoint->localPosition());
}

Vector3 PlayerController2D::VisualCentre() const {
  return playerRenderer ? playerRenderer->bounds().center : transform().position();
}

void PlayerController2D::TurnWithFigure(float degrees) {
  // A box turned into the roof is pushed out by the solver the next step,
  // which throws the body off its swing. The turn waits instead: the figure
  // turns on its own, and the box follows once it clears. A thin skin leaves
  // out the solver's own small overlap with a roof the box rests against.
  constexpr float kSkin = 0.03f;
  auto* box = body->gameObject().GetComponent<BoxCollider2D>();
  PhysicsWorld2D* world = scene().GetSystem<PhysicsWorld2D>();
  if (box && world && std::fabs(Mathf::DeltaAngle(body->rotation(), degrees)) > 0.01f) {
    const Vector2 size{std::max(box->size().x - 2 * kSkin, 0.01f), std::max(box->size().y - 2 * kSkin, 0.01f)};
    const float r = degrees * Mathf::Deg2Rad, c = std::cos(r), s = std::sin(r);
    const Vector2 o = box->offset();
    const Vector2 centre = body->position() + Vector2{o.x * c - o.y * s, o.x * s + o.y * c};
    if (world->OverlapBox(centre, size, degrees, _groundMask, body)) return;
  }
  body->SetRotation(degrees);
}

void PlayerController2D::SetRopeVisible(bool visible) {
  if (rope) rope->Show(visible);
}

void PlayerController2D::Start() {
  // Required; the others are optional (a player without a game swings on
  // its own, as the rope tests and the physics sandbox have it).
  Require(body, "body");
  Require(inputFlags, "inputFlags");
  Require(puppet, "puppet");
  SetRagdollEnabled(false);
  _groundMask = Layers::LayerMask("Ground");
  _stretching = 0;
  if (joint) {
    _jointAnchor = joint->anchor();
    scene().DestroyImmediate(*joint);
    joint = nullptr;
  }
  SetRopeVisible(false);
  // Where the pack's anchor sits in the figure at rest (nothing has moved it
  // yet): the rope leaves from there, whatever pose the figure is drawn in.
  if (puppet->model && visualHookPoint && visualHookPoint->parent()) {
    _anchorInModel = puppet->model->worldToLocalMatrix() * visualHookPoint->parent()->localToWorldMatrix();
    _hasAnchor = true;
  }
  startingX = VisualCentre().x;
  _resetPosition = transform().position();
  _resetRotation = transform().rotation();
  _isPlayerDead = false;
  teleportedOut = false;
  ApplyCostumeAndBackpack();
}

void PlayerController2D::FixedUpdate() {
  if (_isPlayerDead || (teleportedOut && !enableTeleportOutFx)) {
    puppet->PullStrings(false, transform().position(), 0, true);
  }
  if ((game && game->IsGameOver()) || (settings && !settings->GdprAccept())) {
    if (reticle) reticle->gameObject().SetActive(false);
    return;
  }
  const bool fire = inputFlags->HeldMb0() && !_isPlayerDead;
  const bool onJoint = joint != nullptr;
  // A press is play input only where a run is, or where one can start: on a
  // screen that takes no run (settings, the chest, a fading menu) it is
  // ignored, and the character stays on its perch. A run starts before the
  // rope aims, from the body's starting state.
  bool startsOrPlays = !game;
  if (fire && !_ropeTriggered && !_zapped && game) {
    if (!game->IsPlaying()) game->OnIsPlaying();
    startsOrPlays = game->IsPlaying();
  }

  Vector3 hookPoint = HookOrigin();
  auto hit = Physics2D::Raycast(scene(), {hookPoint.x + ropeXDist, hookPoint.y}, {0, 1}, Mathf::Infinity, _groundMask);

  if (reticle) {
    bool playing = game && game->IsRunOnScreen();
    if (hit && showReticle && !_isPlayerDead && (!onJoint || _stretching < 1) && playing) {
      reticle->gameObject().SetActive(true);
      reticle->SetWorldPos(_ropeTriggered ? _hookedTo : Vector3{hit->point.x, hit->point.y, 0});
    } else {
      reticle->gameObject().SetActive(false);
    }
  }

  if (fire && !_ropeTriggered && !_zapped && startsOrPlays) {
    puppet->IsPlaying(true);
    // Free to move; the turn is the figure's (below), so that what is drawn
    // is what collides.
    body->SetConstraints(Body2D::Constraints::FreezeRotation);
    if (hit) {
      _hookedTo = {hit->point.x, hit->point.y, 0};
      _ropeStretchAmount = 0;
      SetRopeVisible(true);
      _ropeTriggered = true;
      if (game) game->PlaySoundFx(whooshSound);
      if (createJointAfterSeconds == 0 && !onJoint) MakeJoint();
      scene().scheduler().Run(StartHookingAnimation());
    }
  }

  if (!_isPlayerDead) {
    const bool crossed = game && game->HasCrossedFinishLine();
    if (grapplingHookOnRope) grapplingHookOnRope->SetActive(_ropeTriggered && !crossed);
    if (grapplingHookOnPack) grapplingHookOnPack->SetActive(!_ropeTriggered && !crossed);
    if (_ropeTriggered && grapplingHookOnRope && rope)
      grapplingHookOnRope->transform().SetPositionAndRotation(rope->GrapplePos(),
                                                              Quaternion::Euler(0, 0, -rope->angle));
    if (game) game->OnPlayerReachDistance(VisualCentre().x, startingX);
    if (!onJoint && movementTracker) body->AddForce({-windResistanceForSpeed.Evaluate(movementTracker->speed.x), 0});
    // The rope's lean from the step's own state (the drawn rope is a frame behind).
    const float lean = rope && onJoint ? Rope::LeanOf(HookOrigin(), _hookedTo) : 0.0f;
    puppet->PullStrings(onJoint, transform().position(), -lean, false);
    // The body's box turns with the drawn figure (along the rope, through
    // the flips after a release) instead of tumbling on its own out of sight.
    TurnWithFigure(puppet->currentAngle());
  }
  if (!(game && game->HasCrossedFinishLine()) && visualCentreTransform)
    visualCentreTransform->SetPosition(VisualCentre());
}

void PlayerController2D::Update() {
  // The uncoiling starts a step after the rope is fired; drawn from the
  // firing with a head start, the rope is seen leaving on the next frame.
  constexpr float kHeadStart = 0.12f;
  const float shown = _ropeTriggered && !joint ? std::max(_ropeStretchAmount, kHeadStart) : _ropeStretchAmount;
  if (rope && visualHookPoint) rope->LinkPointsVisually(visualHookPoint->position(), _hookedTo, shown);
}

void PlayerController2D::MakeJoint() {
  Vector3 from = HookOrigin();
  const float d = Vector3::Distance(from, _hookedTo);
  const float L = std::max(d - yankPower, minRopeLength);
  joint = &gameObject().AddComponent<DistanceJoint2D>();
  joint->SetEnableCollision(true);
  joint->SetAutoConfigureDistance(false);
  joint->SetAutoConfigureConnectedAnchor(false);
  Vector3 connected = transform().rotation() * transform().InverseTransformVector(_hookedTo);
  joint->SetConnectedAnchor({connected.x, connected.y});
  joint->SetAnchor(_jointAnchor);
  joint->SetDistance(L);
  _retractionRampEpoch = scene().time().timeAsDouble();
  scene().scheduler().Run(ExpireRope());
}

void PlayerController2D::DestroyJoint() {
  if (!joint) return;
  body->AddForce({_ropeVector.x, _ropeVector.y});
  scene().DestroyImmediate(*joint);
  joint = nullptr;
}

Routine PlayerController2D::StartHookingAnimation() {
  const int generation = _ropeGeneration;
  co_await NextStep{};
  if (generation != _ropeGeneration) co_return;
  // Step times in double are exact, so the rope bites on the same step of a
  // swing early or late in a session.
  const double epoch = scene().time().timeAsDouble();
  bool ropeWillExpire = false;
  // A release before the rope has gripped still acts: the rope goes on to
  // its bite, and the release then lets go of it with its pull.
  // The rope bites once: a release after the bite has let go for good, and
  // must not be followed by a second bite while the rope is still uncoiling.
  auto biteStillDue = [&] {
    return createJointAfterSeconds > 0 && !ropeWillExpire && !joint && !_zapped && !_isPlayerDead &&
           createJointAfterSeconds < uncoilTime;
  };
  do {
    const float t = static_cast<float>(scene().time().timeAsDouble() - epoch);
    if (createJointAfterSeconds > 0 && t >= createJointAfterSeconds && !ropeWillExpire && !joint && !_zapped) {
      MakeJoint();
      ropeWillExpire = true;
    }
    const float s = uncoilTime > 0 ? Mathf::Clamp01(t / uncoilTime) : 1.0f;
    _stretching = s;
    _ropeStretchAmount = s;
    co_await NextStep{};
    if (generation != _ropeGeneration) co_return;
  } while (_stretching < 1 && (inputFlags->HeldMb0() || biteStillDue()));

  if (ropeWillExpire) {
    if (grappleSparks) {
      grappleSparks->transform().SetPosition(_hookedTo);
      grappleSparks->Play(true);
    }
    if (game && rope) game->PlaySoundFx(rope->hitSound);
    // Only while the rope still holds: a release at the bite has let go already.
    if (joint && game) game->SetTutorialRopeEngaged(true);
  } else {
    _stretching = 0;
    SetRopeVisible(false);
    _ropeTriggered = false;
  }
}

Routine PlayerController2D::ExpireRope() {
  // At least one step of retraction, so that a release at the very bite lets
  // go with the pull of that step rather than the last swing's.
  _ropeVector = {0, 0, 0};
  const int generation = _ropeGeneration;
  bool first = true;
  const double bittenAt = scene().time().timeAsDouble();
  // Only over the opening stretch: further on, the press alone says how long to swing.
  const bool owesSwing = transform().position().x - startingX < minSwingUntilX;
  auto swingOwed = [&] {
    return owesSwing && scene().time().timeAsDouble() - bittenAt < static_cast<double>(minSwingSeconds) - 1e-6;
  };
  while (joint && !teleportedOut && (first || inputFlags->HeldMb0() || swingOwed())) {
    first = false;
    const float d = joint->distance();
    const float r = retractionRamp.Evaluate(static_cast<float>(scene().time().timeAsDouble() - _retractionRampEpoch));
    const float dt = scene().time().deltaTime();
    const float L = std::max(minRopeLength, d - r * dt);
    Vector3 from = HookOrigin();
    _ropeVector = (_hookedTo - from).normalized() * ((d - L) / dt) * (1.0f / scene().time().fixedDeltaTime());
    joint->SetDistance(L);
    _ropeStretchAmount = _stretching;
    co_await NextStep{};
    if (generation != _ropeGeneration) co_return;
  }
  if (game) game->SetTutorialRopeEngaged(false);
  _stretching = 0;
  SetRopeVisible(false);
  if (joint && !_isPlayerDead && game) game->PlaySoundFx(releaseSound);
  DestroyJoint();
  _ropeTriggered = false;
}

void PlayerController2D::ResetPlayer() {
  // Back at the start: drawn there at once, not swept back along the course.
  if (auto* smooth = GetComponent<Interpolated>()) smooth->Teleported();
  // A reset in the middle of the zap (the run left with back) ends the zap:
  // its end would otherwise throw the ragdoll and report a death later.
  if (_zapped) {
    StopRoutine(_zapRoutine);
    _zapped = false;
    puppet->IsElectrocuted(false);
    if (glow) glow->SetMode(PlayerGlow::GlowType::None);
    ShowZappedMaterial(false);
    body->SetGravityScale(1.0f);
  }
  if (_charred) {
    _charred = false;
    ShowZappedMaterial(false);  // the body's own materials, as dressed before the zap
  }
  // A reset with the rope out (the run left with back while the press holds
  // it) takes the rope in at once, with no pull, and spends the press: the
  // figure stays on its perch, and a new run waits for a new press.
  if (_ropeTriggered || joint) {
    ++_ropeGeneration;
    if (joint) {
      scene().DestroyImmediate(*joint);
      joint = nullptr;
    }
    _ropeTriggered = false;
    _stretching = 0;
    _ropeStretchAmount = 0;
    SetRopeVisible(false);
    inputFlags->IgnoreUntilReleased();
  }
  if (playerRenderer) playerRenderer->SetEnabled(true);
  for (Renderer* r : _hiddenAtFinish) r->SetEnabled(true);
  _hiddenAtFinish.clear();
  teleportedOut = false;
  SetRagdollEnabled(false);
  puppet->IsPlaying(false);
  // The turn a death left on the body is undone too, so that every run starts
  // from the same pose: the hook point and the rope's anchor turn with it.
  transform().SetPositionAndRotation(_resetPosition, _resetRotation);
  body->SetPosition({_resetPosition.x, _resetPosition.y});
  body->SetRotation(_resetRotation.eulerAngles().z);
  body->SetVelocity({0, 0});
  body->SetAngularVelocity(0);
  puppet->ResetPositions();
  _isPlayerDead = false;
  body->SetConstraints(Body2D::Constraints::FreezePositionX | Body2D::Constraints::FreezeRotation);
  if (movementTracker) movementTracker->ResetMotion();
  if (game) game->SetTutorialRopeEngaged(false);
  ApplyCostumeAndBackpack();
}

void PlayerController2D::OnStartPlaying() {
  // Every run starts from the same state of the body, however long it stood
  // on the perch settling: where it was put, still, with no contact carried
  // over, so that the run replays from its record alone.
  body->SetPosition({_resetPosition.x, _resetPosition.y});
  body->SetRotation(_resetRotation.eulerAngles().z);
  body->SetVelocity({0, 0});
  body->SetAngularVelocity(0);
  body->DropContacts();
  if (movementTracker) movementTracker->ResetMotion();
  body->AddTorque(-200.0f);
}

// ---- hazards and death ----

void PlayerController2D::OnCollisionEnter2D(const Collision2D& collision) {
  if (collision.collider && collision.gameObject().CompareTag("DeadlyTouch")) KillPlayer(DeathReason::Electrocuted);
}

bool PlayerController2D::KillPlayer(DeathReason reason) {
  if (_isPlayerDead || invincible || (game && !game->IsDeathPossible())) return false;
  _isPlayerDead = true;
  _lastDeathReason = reason;
  _distanceAtDeath = DistanceTraveled();
  puppet->IsPlaying(false);
  DestroyJoint();
  if (reason == DeathReason::Electrocuted) {
    _stretching = 0;
    SetRopeVisible(false);
    _ropeTriggered = false;
    // The body's own materials as dressed, to come back after the zap.
    _zapSkins.clear();
    ForEachBodyRenderer([&](Renderer& r) { _zapSkins.push_back(r.sharedMaterialPtr()); });
    _zapRoutine = StartRoutine(ZapPlayer());
    if (Dolly* camera = game ? game->FollowCamera() : nullptr) camera->SetMode(Dolly::Mode::Electrocuted);
    TraceEffect("camera Electrocuted");
    if (game) {
      game->PlaySoundFx(glow ? glow->zapSound : nullptr);
      TraceEffect("zap sound");
      game->PlaySoundFx(gruntSound);
      TraceEffect("grunt sound");
    }
  } else {
    SetRagdollEnabled(true);
    if (game) game->OnPlayerDied();
    TraceEffect("game over");
    inputFlags->MarkAwaitReleaseTime();
    if (Dolly* camera = game ? game->FollowCamera() : nullptr) camera->SetMode(Dolly::Mode::Drowned);
    TraceEffect("camera Drowned");
  }
  return true;
}

Routine PlayerController2D::ZapPlayer() {
  if (grapplingHookOnRope) grapplingHookOnRope->SetActive(false);
  if (grapplingHookOnPack) grapplingHookOnPack->SetActive(true);
  _zapped = true;
  puppet->IsElectrocuted(true);
  body->SetGravityScale(electrocutedGravityScale);
  if (showZapGlow && glow) {
    glow->SetMode(PlayerGlow::GlowType::ZapRing);
    TraceEffect("zap ring");
  }
  puppet->KillRotation();
  const float epoch = scene().time().time();
  while (scene().time().time() - epoch < 1.0f) {
    body->SetVelocity({0, 0});
    ShowZappedMaterial((scene().time().frameCount() / 2) % 2 == 0);
    co_await EndOfFrame{};
  }
  puppet->IsElectrocuted(false);
  if (glow) glow->SetMode(PlayerGlow::GlowType::None);
  ShowZappedMaterial(false);
  // The zap leaves the body charred as it falls.
  if (charredMaterial) {
    _charred = true;
    ForEachBodyRenderer([&](Renderer& r) { r.SetSharedMaterial(charredMaterial); });
  }
  body->SetGravityScale(1.0f);
  SetRagdollEnabled(true);
  inputFlags->MarkAwaitReleaseTime();
  _zapped = false;
  if (game) game->OnPlayerDied();
  TraceEffect("game over");
}

void PlayerController2D::ShowZappedMaterial(bool show) {
  if (_backpackAttachment) _backpackAttachment->SetZappedAppearance(show);
  if (_hookAttachment) _hookAttachment->SetZappedAppearance(show);
  for (Attachment* a : _costumeAttachments)
    if (a) a->SetZappedAppearance(show);
  size_t i = 0;
  ForEachBodyRenderer([&](Renderer& r) {
    if (show)
      r.SetSharedMaterial(zappedMaterial);
    else if (i < _zapSkins.size())
      r.SetSharedMaterial(_zapSkins[i]);
    ++i;
  });
}

template <class F>
void PlayerController2D::ForEachBodyRenderer(F&& f) {
  if (playerRenderer) f(*playerRenderer);
  for (Renderer* r : suitRenderers)
    if (r) f(*r);
  for (Renderer* r : accentRenderers)
    if (r) f(*r);
  for (Renderer* r : skinRenderers)
    if (r) f(*r);
}

void PlayerController2D::SetRagdollEnabled(bool enable) {
  if (grapplingHookOnRope) grapplingHookOnRope->SetActive(false);
  if (grapplingHookOnPack) grapplingHookOnPack->SetActive(true);
  Vector3 v{0, 0, 0};
  if (auto* ragdoll = scene().GetSystem<RagdollWorld>()) ragdoll->SetAutoSimulation(enable);
  if (enable) {
    v = {body->velocity().x, body->velocity().y, 0};
    if (playerAnimator) playerAnimator->SetEnabled(false);
    SetRopeVisible(false);
    if (joint) DestroyJoint();
  } else if (playerAnimator) {
    playerAnimator->SetEnabled(true);
  }
  if (movementTracker) movementTracker->SetFreeze(enable);
  for (RagdollLimb* limb : ragdollBodies) {
    if (!limb) continue;
    limb->SetKinematic(!enable);
    limb->SetUseGravity(enable);
    limb->SetVelocity(v);
  }
  if (enable) TraceEffect("ragdoll");
}

void PlayerController2D::OnCollectDiamond() {
  if (game) game->IncreaseScore(1);
  const float now = scene().time().time();
  if (now > _nextDiamondSoundCanPlayAt) {
    if (game) game->PlaySoundFx(puppet->gemSound);
    TraceEffect("gem sound");
    _nextDiamondSoundCanPlayAt = now + diamondPickupSoundRateLimit;
  }
}

void PlayerController2D::OnFinishLineCrossed() {
  EngineLog::Info("Disable renderer");
  if (enableTeleportOutFx) {
    if (playerRenderer) playerRenderer->SetEnabled(false);
    // The whole figure goes, not its torso alone: the head, the limbs, the
    // face and the shoes are renderers of their own beside it.
    if (figure) {
      std::vector<Renderer*> parts;
      figure->GetComponentsInChildren<Renderer>(parts);
      for (Renderer* r : parts)
        if (r->enabled()) {
          r->SetEnabled(false);
          _hiddenAtFinish.push_back(r);
        }
    }
    if (glow) glow->SetMode(PlayerGlow::GlowType::TeleportOut);
    if (attachments) attachments->DisableAll();
    if (grapplingHookOnPack) grapplingHookOnPack->SetActive(false);
    if (backpackParent && backpackParent->backpack) backpackParent->backpack->SetActive(false);
    if (grapplingHookOnRope) grapplingHookOnRope->SetActive(false);
  }
  teleportedOut = true;
}

void PlayerController2D::ApplyCostumeAndBackpack() {
  if (!settings) return;
  if (const Costume* costume = settings->CostumeById(settings->CurrentCostume()))
    WearCostume(*costume, playerRenderer, suitRenderers, accentRenderers, attachments, _costumeAttachments);
  else if (attachments)
    attachments->EnableAttachments({}, _costumeAttachments);  // an id the catalogue does not know wears no pieces

  const Backpack* backpack = settings->BackpackById(settings->CurrentBackpack());
  if (!backpack) return;  // the previous pack, hooks and rope stay
  if (rope) rope->hookSize = backpack->hookSize + backpack->hookHandleSize;

  // The hook at the rope's end goes with the pack.
  if (grapplingHookOnRope) {
    Transform& holder = grapplingHookOnRope->transform();
    while (holder.childCount() > 0) Park(&holder.GetChild(holder.childCount() - 1)->gameObject());
  }
  if (visualHookPoint) visualHookPoint->SetLocalPosition(backpack->visualHookPointLocalPos);
  if (backpackParent) {
    const CarriedBackpack carried = CarryBackpack(scene(), *backpackParent, *backpack, _backpackCache, _hookCache);
    grapplingHookOnPack = carried.hook;
    _backpackAttachment = carried.pack->GetComponent<Attachment>();
    _hookAttachment = carried.hook->GetComponent<Attachment>();
  }
  if (grapplingHookOnRope) {
    auto it = _hookOnRopeCache.find(backpack->Uid);
    if (it == _hookOnRopeCache.end())
      it = _hookOnRopeCache.emplace(backpack->Uid, &scene().Instantiate(backpack->HookPrefab)).first;
    SceneObject& ropeHook = *it->second;
    ropeHook.transform().SetParent(&grapplingHookOnRope->transform(), false);
    ropeHook.transform().SetLocalPositionAndRotation({0, -backpack->hookSize, 0}, Quaternion::identity());
    ropeHook.transform().SetLocalScale(backpack->hookModel.scale);
    ropeHook.SetActive(true);
  }
  if (rope) rope->SetColor(backpack->ropeColor);
}

}  // namespace qm
